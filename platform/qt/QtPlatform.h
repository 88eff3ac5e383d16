/*
 * Routes the program's platform calls to Qt and POSIX helpers and holds the state those calls
 * share. One handle table goes to the windows created here and to the notification area, so both
 * work with the same handles. Shell starts a one-second timer that collects ended child processes
 * and stops itself once reapChildren reports none left.
 */
#pragma once
// The real platform: Qt Widgets for windows and message boxes, POSIX for processes and
// files, the X11 window manager for the window order.

#include <QObject>
#include <QTimer>

#include "platform/Platform.h"
#include "platform/qt/HandleTable.h"
#include "platform/qt/NotifyArea.h"

namespace platform::qt {

class QtPlatform final : public QObject, public Platform {
    Q_OBJECT
public:
    QtPlatform();
    ~QtPlatform() override;

    int MsgBox(const std::string& text, int flags, const std::optional<std::string>& title) override;
    long Shell(const Command& command, int windowStyle) override;
    std::string Dir(const std::string& path, int attributes) override;
    const AppInfo& App() const override { return app_; }
    std::unique_ptr<LiveWindow> createWindow(const FormDefinition& def, WindowEvents& events) override;
    std::int32_t Shell_NotifyIconA(std::int32_t message, std::array<std::uint8_t, 88>& data) override;
    std::int32_t SetWindowPos(std::int32_t hWnd, std::int32_t hWndInsertAfter, std::int32_t x,
                              std::int32_t y, std::int32_t cx, std::int32_t cy,
                              std::int32_t flags) override;
    void quit() override;
    void End() override;

    HandleTable& handles() { return handles_; }
    const NotifyArea& notifyArea() const { return notifyArea_; }

private:
    AppInfo app_;
    // Must stay above notifyArea_, whose initialiser takes it. Windows keep a reference to it too,
    // so they have to be gone before the platform is.
    HandleTable handles_;
    NotifyArea notifyArea_{handles_};
    QTimer reaper_;
};

}  // namespace platform::qt
