#include "tvwindow/NotifyIcon.h"

#include <string>

#include "platform/Text.h"
#include "platform/WinConst.h"

namespace tvwindow {

void addNotifyIcon(platform::Module1& module1, platform::LiveWindow& window,
                   const platform::AppInfo& app) {
    platform::NOTIFYICONDATA& nid = module1.nid;
    nid.hWnd = window.hWnd();
    nid.uID = window.iconHandle();
    nid.uFlags = win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP;
    nid.uCallbackMessage = win::WM_MOUSEMOVE;
    nid.hIcon = window.iconHandle();
    const std::string tip = app.title + "(版本 " + std::to_string(app.major) + "." +
                            std::to_string(app.minor) + "." + std::to_string(app.revision) + ")";
    nid.szTip = platform::fixedLength(platform::utf8ToUtf16(tip) + u'\0', 64);
    nid.cbSize = 88;
    module1.Shell_NotifyIconA(win::NIM_ADD, nid);
}

void removeNotifyIcon(platform::Module1& module1, platform::LiveWindow& window) {
    // The window still exists while it is unloaded; its handle and its icon's handle are
    // the ones the icon was added with.
    platform::NOTIFYICONDATA nid;
    nid.cbSize = 88;
    nid.hWnd = window.hWnd();
    nid.uID = window.iconHandle();
    module1.Shell_NotifyIconA(win::NIM_DELETE, nid);
}

}  // namespace tvwindow
