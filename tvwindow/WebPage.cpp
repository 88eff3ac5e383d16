/*
 * Carries out the TV windows' menu commands through the platform or Module1 object passed in, and
 * keeps no variable state of its own between calls.
 */
#include "tvwindow/WebPage.h"

#include "platform/Module1.h"
#include "platform/WinConst.h"

namespace tvwindow {

void openWebPage(platform::Platform& platform, const std::string& address) {
    platform.Shell(platform::Command{"explorer", {address}}, win::SW_SHOWMINIMIZED);
}

bool confirmSwitch(platform::Platform& platform, const std::string& question) {
    // No is the default button, so pressing Enter keeps the current layout.
    const int answer =
        platform.MsgBox(question, win::MB_YESNO | win::MB_ICONWARNING | win::MB_DEFBUTTON2, "切换提示");
    return answer != win::IDNO;
}

void toggleOnTop(platform::Module1& module1, platform::LiveWindow& window,
                 const std::string& entry) {
    // With these flags the system ignores the four zeros below; without them the window would move
    // to 0, 0 and lose its size.
    const std::int32_t flags = win::SWP_NOSIZE | win::SWP_NOMOVE;
    if (window.menuCaption(entry) == "窗体置前") {
        module1.SetWindowPos(window.hWnd(), win::HWND_TOPMOST, 0, 0, 0, 0, flags);
        window.setMenuCaption(entry, "取消置前");
    } else {
        module1.SetWindowPos(window.hWnd(), win::HWND_NOTOPMOST, 0, 0, 0, 0, flags);
        window.setMenuCaption(entry, "窗体置前");
    }
}

void startScreenCapture(platform::Platform& platform) {
    static const char* const kMissing = "对不起，请检查您的软件是否安装完全或是否有丢失文件。";
    // Both files must be found before the start; the paths are relative, so the current directory
    // decides.
    if (platform.Dir("files\\snapshot.exe", win::vbNormal).empty()) {
        platform.MsgBox(kMissing, win::MB_ICONINFORMATION);
        return;
    }
    if (platform.Dir("files\\cameradll.dll", win::vbNormal).empty()) {
        platform.MsgBox(kMissing, win::MB_ICONINFORMATION);
        return;
    }
    platform.Shell(platform::Command{"files\\snapshot.exe", {}}, win::SW_SHOWMINIMIZED);
}

}  // namespace tvwindow
