#pragma once
// A recording platform: answers message boxes and the Internet transfer control from a
// script, fails on request, and writes every call the windows make of it, of every kind,
// into one ordered log, so that a test can check exactly what a handler did and in which
// order.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/Forms.h"
#include "platform/Platform.h"

namespace fakes {

struct MessageRecord {
    std::string text;
    int flags = 0;
    std::optional<std::string> title;
};

struct StartRecord {
    platform::Command command;
    int windowStyle = 0;
    std::string commandLine() const { return command.commandLine(); }
};

// What one live window went through; outlives the window.
struct WindowRecord {
    std::string className;
    bool shown = false;
    bool destroyed = false;
    std::int32_t hWnd = 0;
    std::int32_t iconHandle = 0;
    std::map<std::string, std::string> captions;   // menu entries
    platform::WindowEvents* sink = nullptr;        // while the window exists
};

// The Internet transfer control of every window: answers the header reads in turn from a
// script and fails on request. Its calls go into the platform's ordered log.
class FakeInet final : public platform::Inet {
public:
    // What OpenURL raises: the platform's error, the standard library's, or something that
    // is no std::exception at all.
    enum class Failure { None, RuntimeError, BadAlloc, NotAnException };

    explicit FakeInet(std::vector<std::string>& log) : log_(log) {}

    std::string OpenURL(const std::string& url) override;
    std::string GetHeader(const std::string& name) override;

    // Script.
    std::deque<std::string> headers;      // answers to the header reads, in turn; "" once used up
    Failure failRequest = Failure::None;
    int failRead = 0;                     // the header read (1 the first, 2 the second) that raises

private:
    std::vector<std::string>& log_;
    int reads_ = 0;
};

class FakePlatform final : public platform::Platform {
public:
    FakePlatform();

    // Platform.
    int MsgBox(const std::string& text, int flags, const std::optional<std::string>& title) override;
    long Shell(const platform::Command& command, int windowStyle) override;
    std::string Dir(const std::string& path, int attributes) override;
    const platform::AppInfo& App() const override { return app; }
    std::unique_ptr<platform::LiveWindow> createWindow(const platform::FormDefinition& def,
                                                       platform::WindowEvents& events) override;
    std::int32_t Shell_NotifyIconA(std::int32_t message, std::array<std::uint8_t, 88>& data) override;
    std::int32_t SetWindowPos(std::int32_t hWnd, std::int32_t hWndInsertAfter, std::int32_t x,
                              std::int32_t y, std::int32_t cx, std::int32_t cy,
                              std::int32_t flags) override;
    void quit() override;
    void End() override;   // throws platform::ProcessEnded, as a test platform's End() must

    // The one ordered log: a line for each call, across all kinds:
    //   "msgbox <text>", "shell <command line>", "dir <path>", "create <class>",
    //   "navigate <browser> <address>", "openurl <address>", "getheader <name>",
    //   "notify <message>", "setwindowpos <insert-after>", "caption <entry> <caption>",
    //   "show <class>", "destroy <class>", "quit", "end".
    std::vector<std::string> order;

    // Script.
    std::deque<int> answers;                    // message box answers, in turn; IDOK when empty
    bool failMessageBox = false;                // MsgBox raises once it is logged
    std::map<std::string, std::string> files;   // Dir results by path; "" for any other
    bool failStart = false;                     // Shell raises "file not found"
    std::string failCreate;                     // class whose window cannot be created
    std::int32_t notifyResult = 1;              // Shell_NotifyIconA's answer
    // Runs inside Shell_NotifyIconA on the 88-byte buffer the shell is handed, as the shell
    // would write into it.
    std::function<void(std::array<std::uint8_t, 88>&)> onNotify;
    // Runs as a window's handle ("hWnd") or its icon's handle ("iconHandle") is read.
    std::function<void(const std::string& which)> onHandleRead;
    platform::AppInfo app;
    FakeInet inet{order};

    // Records.
    std::vector<MessageRecord> messages;
    std::vector<StartRecord> starts;
    std::vector<std::pair<std::string, int>> fileTests;
    std::vector<std::pair<std::int32_t, std::array<std::uint8_t, 88>>> notifyCalls;   // as handed
    std::vector<std::array<std::int32_t, 7>> windowPosCalls;
    int quits = 0;

    // The windows of a class, oldest first; the live one, if any.
    std::vector<std::shared_ptr<WindowRecord>> windowsOf(const std::string& className) const;
    std::shared_ptr<WindowRecord> live(const std::string& className) const;

    // The user's actions on the live window of a class (which must exist).
    void click(const std::string& className, const std::string& control);
    void closeBox(const std::string& className);

private:
    std::vector<std::shared_ptr<WindowRecord>> windows_;   // every window made, oldest first
    std::int32_t nextHandle_ = 0x400001;
};

}  // namespace fakes
