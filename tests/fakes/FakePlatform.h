#pragma once
// A recording platform: answers message boxes from a script and records everything the
// windows ask of it, so a test can check exactly what a handler did.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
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
    std::map<std::string, std::vector<std::string>> navigations;   // by browser
    std::map<std::string, std::string> captions;                   // menu entries
    std::vector<std::string> events;   // "created", "navigate WebBrowser1 ...", "show", "destroyed"
    platform::WindowEvents* sink = nullptr;   // while the window exists
};

class FakeInet final : public platform::Inet {
public:
    std::string OpenURL(const std::string& url) override {
        requests.push_back(url);
        if (failRequest) throw platform::RuntimeError(35761, "请求超时");
        return {};
    }
    std::string GetHeader(const std::string& name) override {
        headerReads.push_back(name);
        return header;
    }
    std::vector<std::string> requests, headerReads;
    bool failRequest = false;
    std::string header;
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
    void quit() override { ++quits; }
    void End() override {
        ended = true;
        throw platform::ProcessEnded{};
    }

    // Script.
    std::deque<int> answers;              // message box answers, in turn; IDOK when empty
    std::map<std::string, std::string> files;   // Dir results by path
    std::function<std::string(const std::string&, int)> fileTest;   // else a real one
    bool failStart = false;               // Shell raises "file not found"
    std::string failCreate;               // class whose window cannot be created
    platform::AppInfo app;
    FakeInet inet;

    // Records.
    std::vector<MessageRecord> messages;
    std::vector<StartRecord> starts;
    std::vector<std::pair<std::string, int>> fileTests;
    std::vector<std::pair<std::int32_t, std::array<std::uint8_t, 88>>> notifyCalls;
    std::vector<std::array<std::int32_t, 7>> windowPosCalls;
    std::vector<std::shared_ptr<WindowRecord>> windows;
    std::vector<std::string> order;      // one line per call, in order, across all kinds
    int quits = 0;
    bool ended = false;

    // The windows of a class, oldest first; the live one, if any.
    std::vector<std::shared_ptr<WindowRecord>> windowsOf(const std::string& className) const;
    std::shared_ptr<WindowRecord> live(const std::string& className) const;

    // The user's actions on the live window of a class (which must exist).
    void click(const std::string& className, const std::string& control);
    void closeBox(const std::string& className);

private:
    std::int32_t nextHandle_ = 0x400001;
};

}  // namespace fakes
