#include "platform/qt/QtPlatform.h"

#include <cstdlib>

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "platform/WinConst.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ProcessStart.h"
#include "platform/qt/QtWindow.h"

namespace platform::qt {

QtPlatform::QtPlatform() : app_(builtInAppInfo()) {
    app_.path = executableFolder();
    reaper_.setInterval(1000);
    connect(&reaper_, &QTimer::timeout, this, [this] {
        if (!reapChildren()) reaper_.stop();
    });
}

QtPlatform::~QtPlatform() = default;

int QtPlatform::MsgBox(const std::string& text, int flags, const std::optional<std::string>& title) {
    // Owned by the program's window in front, if one is shown; else by none.
    QWidget* owner = QApplication::activeWindow();
    if (owner && !owner->isVisible()) owner = nullptr;
    return showMessageBox(text, flags, title ? *title : app_.title, owner);
}

long QtPlatform::Shell(const Command& command, int) {
    const long pid = startProgram(command);
    reaper_.start();
    return pid;
}

std::string QtPlatform::Dir(const std::string& path, int attributes) { return fileTest(path, attributes); }

std::unique_ptr<LiveWindow> QtPlatform::createWindow(const FormDefinition& def, WindowEvents& events) {
    return std::make_unique<QtWindow>(def, events, handles_);
}

std::int32_t QtPlatform::Shell_NotifyIconA(std::int32_t message, std::array<std::uint8_t, 88>& data) {
    return notifyArea_.shellNotifyIcon(message, data);
}

std::int32_t QtPlatform::SetWindowPos(std::int32_t hWnd, std::int32_t hWndInsertAfter, std::int32_t,
                                      std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    QWidget* widget = QWidget::find(static_cast<WId>(static_cast<std::uint32_t>(hWnd)));
    if (!widget || !widget->windowHandle()) return 0;
    if (hWndInsertAfter != win::HWND_TOPMOST && hWndInsertAfter != win::HWND_NOTOPMOST) return 0;
    // Through the window handle, so the window manager is asked to change the window's state
    // (keep above) in place: the window is neither unmapped, moved nor resized.
    widget->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, hWndInsertAfter == win::HWND_TOPMOST);
    return 1;
}

void QtPlatform::quit() { QCoreApplication::quit(); }

void QtPlatform::End() { std::_Exit(0); }

}  // namespace platform::qt
