#pragma once
// Everything the windows' code asks of the system underneath. The real implementation is
// in qt/; tests pass a recording fake.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Command.h"
#include "platform/Definition.h"
#include "platform/LiveWindow.h"

namespace platform {

// The program's own folder, title and version numbers.
struct AppInfo {
    std::string path;     // the folder that holds the executable, without a trailing '/'
    std::string title;    // "zu364-Solvane高清直播TV " (one trailing blank)
    int major = 8, minor = 8, revision = 47;
};

// The application title and version numbers; path is the platform's to fill in.
AppInfo builtInAppInfo();

class Platform {
public:
    virtual ~Platform() = default;

    // Modal message box. No title: the application title. Returns IDOK, IDYES or IDNO.
    virtual int MsgBox(const std::string& text, int flags,
                       const std::optional<std::string>& title = std::nullopt) = 0;

    // Starts a program and returns its process id at once; throws RuntimeError when it
    // cannot be started. windowStyle: SW_SHOWNORMAL or SW_SHOWMINIMIZED.
    virtual long Shell(const Command& command, int windowStyle) = 0;

    // File-existence test: the file name of path when an ordinary file (attributes 0)
    // matches, else "". Relative paths are resolved against the current directory.
    virtual std::string Dir(const std::string& path, int attributes) = 0;

    virtual const AppInfo& App() const = 0;

    // Builds a window (hidden) from its definition; events go to the sink.
    virtual std::unique_ptr<LiveWindow> createWindow(const FormDefinition& def,
                                                     WindowEvents& events) = 0;

    // The shell's notification-area routine, on the record's 88-byte ANSI form.
    virtual std::int32_t Shell_NotifyIconA(std::int32_t message,
                                           std::array<std::uint8_t, 88>& data) = 0;

    // Keeps a window above all others (HWND_TOPMOST) or releases it (HWND_NOTOPMOST).
    virtual std::int32_t SetWindowPos(std::int32_t hWnd, std::int32_t hWndInsertAfter,
                                      std::int32_t x, std::int32_t y, std::int32_t cx,
                                      std::int32_t cy, std::int32_t flags) = 0;

    // Leaves the message loop: no window of the program is left.
    virtual void quit() = 0;
    // Ends the whole process at once. The real platform does not return.
    virtual void End() = 0;
};

}  // namespace platform
