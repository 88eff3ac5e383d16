// The start-up window's version check: what the header's value decides, what every failure
// leads to, and what the hand-off asks of the platform.

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/Forms.h"
#include "platform/Hosts.h"
#include "platform/WinConst.h"
#include "startup/VersionCheck.h"

namespace {

using platform::Command;
using platform::ProcessEnded;
using platform::RuntimeError;

// A platform that records what the check asks of it. End() throws ProcessEnded, as a test
// platform's does.
class RecordingPlatform final : public platform::Platform {
public:
    struct Box {
        std::string text;
        int flags;
        std::optional<std::string> title;
    };
    struct Start {
        Command command;
        int windowStyle;
    };

    std::vector<std::string> calls;   // in order
    std::vector<Box> boxes;
    std::vector<Start> starts;
    bool msgBoxThrows = false, shellThrows = false;
    platform::AppInfo app = [] {
        platform::AppInfo a = platform::builtInAppInfo();
        a.path = "/opt/solvane";
        return a;
    }();

    int MsgBox(const std::string& text, int flags,
               const std::optional<std::string>& title) override {
        calls.push_back("MsgBox");
        boxes.push_back({text, flags, title});
        if (msgBoxThrows) throw std::runtime_error("no display");
        return win::IDOK;
    }
    long Shell(const Command& command, int windowStyle) override {
        calls.push_back("Shell");
        starts.push_back({command, windowStyle});
        if (shellThrows) throw RuntimeError(platform::kErrFileNotFound, "文件未找到");
        return 4242;
    }
    std::string Dir(const std::string&, int) override {
        calls.push_back("Dir");
        return {};
    }
    const platform::AppInfo& App() const override { return app; }
    std::unique_ptr<platform::LiveWindow> createWindow(const platform::FormDefinition&,
                                                       platform::WindowEvents&) override {
        calls.push_back("createWindow");
        throw RuntimeError(platform::kErrComponent, "no windows here");
    }
    std::int32_t Shell_NotifyIconA(std::int32_t, std::array<std::uint8_t, 88>&) override {
        calls.push_back("Shell_NotifyIconA");
        return 0;
    }
    std::int32_t SetWindowPos(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                              std::int32_t, std::int32_t, std::int32_t) override {
        calls.push_back("SetWindowPos");
        return 0;
    }
    void quit() override { calls.push_back("quit"); }
    void End() override {
        calls.push_back("End");
        throw ProcessEnded{};
    }
};

// An Internet transfer control that answers from a script.
class ScriptedInet final : public platform::Inet {
public:
    enum class Fault {
        None,
        OpenUrlRuntimeError,
        OpenUrlBadAlloc,
        OpenUrlNonStd,
        FirstRead,
        SecondRead,
    };

    ScriptedInet(std::string first, std::string second, Fault fault = Fault::None)
        : answers_{std::move(first), std::move(second)}, fault_(fault) {}

    std::vector<std::string> opened;
    std::vector<std::string> read;

    std::string OpenURL(const std::string& url) override {
        opened.push_back(url);
        switch (fault_) {
        case Fault::OpenUrlRuntimeError: throw RuntimeError(35761, "request timed out");
        case Fault::OpenUrlBadAlloc: throw std::bad_alloc();
        case Fault::OpenUrlNonStd: throw 7;
        default: return "<html>ignored</html>";
        }
    }
    std::string GetHeader(const std::string& name) override {
        read.push_back(name);
        const std::size_t n = read.size();
        if ((n == 1 && fault_ == Fault::FirstRead) || (n == 2 && fault_ == Fault::SecondRead))
            throw RuntimeError(35750, "header cannot be read");
        return n <= 2 ? answers_[n - 1] : "unexpected third read";
    }

private:
    std::string answers_[2];
    Fault fault_;
};

using Fault = ScriptedInet::Fault;

struct DecisionCase {
    const char* what;
    std::string first, second;   // the two reads' answers
    Fault fault;
    bool handOff;
    std::size_t reads;
};

const std::string kVersionPage = std::string("http://") + hosts::kWebHost + "/updata/ver.asp";

TEST(VersionCheck, AsksForTheVersionPageOnTheWebHost) {
    EXPECT_EQ(startup::versionPageAddress(), kVersionPage);
    EXPECT_NE(kVersionPage.find("/updata/ver.asp"), std::string::npos);
}

TEST(VersionCheck, DecisionTable) {
    const DecisionCase cases[] = {
        {"no header or an empty one", "", "", Fault::None, false, 2},
        {"the built-in version", "3.4", "3.4", Fault::None, false, 2},
        {"later", "3.5", "3.5", Fault::None, true, 2},
        {"older counts as new", "3.3", "3.3", Fault::None, true, 2},
        {"not a number: 3.40", "3.40", "3.40", Fault::None, true, 2},
        {"3.4.0", "3.4.0", "3.4.0", Fault::None, true, 2},
        {"V3.4", "V3.4", "V3.4", Fault::None, true, 2},
        {"letter case counts", "v3.4", "v3.4", Fault::None, true, 2},
        {"the check trims nothing itself", " 3.4", " 3.4", Fault::None, true, 2},
        {"full-width digits", "３.４", "３.４", Fault::None, true, 2},
        {"a NUL after 3.4", std::string("3.4\0", 4), std::string("3.4\0", 4), Fault::None, true, 2},
        {"first read empty: A false, second still read", "", "3.5", Fault::None, false, 2},
        {"second read 3.4: B false", "3.5", "3.4", Fault::None, false, 2},
        {"A from the first, B from the second", "3.4", "3.5", Fault::None, true, 2},
        {"request fails", "3.5", "3.5", Fault::OpenUrlRuntimeError, false, 0},
        {"request runs out of memory", "3.5", "3.5", Fault::OpenUrlBadAlloc, false, 0},
        {"request throws a non-standard error", "3.5", "3.5", Fault::OpenUrlNonStd, false, 0},
        {"first read fails", "3.5", "3.5", Fault::FirstRead, false, 1},
        {"second read fails", "3.5", "3.5", Fault::SecondRead, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPlatform platform;
        ScriptedInet inet(c.first, c.second, c.fault);
        if (c.handOff) {
            EXPECT_THROW(startup::versionCheck(platform, inet), ProcessEnded);
            EXPECT_EQ(platform.calls, (std::vector<std::string>{"MsgBox", "Shell", "End"}));
        } else {
            EXPECT_NO_THROW(startup::versionCheck(platform, inet));
            EXPECT_TRUE(platform.calls.empty()) << "asked for " << platform.calls.front();
        }
        EXPECT_EQ(inet.opened, std::vector<std::string>{kVersionPage});
        EXPECT_EQ(inet.read, std::vector<std::string>(c.reads, "version"));
    }
}

TEST(HandOff, ShowsTheMessageThenStartsTheUpdaterThenEnds) {
    RecordingPlatform platform;
    EXPECT_THROW(startup::handOff(platform), ProcessEnded);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"MsgBox", "Shell", "End"}));

    ASSERT_EQ(platform.boxes.size(), 1u);
    const auto& box = platform.boxes[0];
    EXPECT_EQ(box.text, "发现新版本，需要升级！");
    EXPECT_EQ(std::u32string(U"发现新版本，需要升级！").size(), 11u);
    EXPECT_NE(box.text.find("\xEF\xBC\x8C"), std::string::npos);   // U+FF0C full-width comma
    EXPECT_EQ(box.text.substr(box.text.size() - 3), "\xEF\xBC\x81");  // U+FF01 at the end
    EXPECT_EQ(box.flags, 0);
    EXPECT_EQ(box.title, std::optional<std::string>("升级"));

    ASSERT_EQ(platform.starts.size(), 1u);
    EXPECT_EQ(platform.starts[0].windowStyle, 1);
    EXPECT_EQ(platform.starts[0].command,
              (Command{"/opt/solvane/update.exe", {"update"}, /*quoteProgram*/ true}));
    EXPECT_EQ(platform.starts[0].command.commandLine(), "\"/opt/solvane/update.exe\" update");
}

TEST(HandOff, UpdaterFromTheProgramsFolderWhateverItsName) {
    struct Case {
        std::string folder;
        std::string commandLine;
    };
    const Case cases[] = {
        {"/usr/lib/solvane", "\"/usr/lib/solvane/update.exe\" update"},
        {"/home/li/My Programs/Solvane TV",
         "\"/home/li/My Programs/Solvane TV/update.exe\" update"},
        {"/tmp/say \"hi\"", "\"/tmp/say \\\"hi\\\"/update.exe\" update"},
        {"/tmp/x\" y", "\"/tmp/x\\\" y/update.exe\" update"},
        {"/tmp/x; rm -rf ~ #", "\"/tmp/x; rm -rf ~ #/update.exe\" update"},
        {"/opt/电视", "\"/opt/电视/update.exe\" update"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        RecordingPlatform platform;
        platform.app.path = c.folder;
        EXPECT_THROW(startup::handOff(platform), ProcessEnded);
        ASSERT_EQ(platform.starts.size(), 1u);
        const Command& started = platform.starts[0].command;
        EXPECT_EQ(started.program, c.folder + "/update.exe");   // the file itself, as one word
        EXPECT_EQ(started.args, std::vector<std::string>{"update"});
        EXPECT_EQ(started.commandLine(), c.commandLine);
        EXPECT_EQ(started, startup::updaterCommand(platform.app));
        EXPECT_EQ(platform.starts[0].windowStyle, win::SW_SHOWNORMAL);
    }
}

TEST(HandOff, EndsWhateverFailsBefore) {
    struct Case {
        const char* what;
        bool msgBoxThrows, shellThrows;
    };
    const Case cases[] = {
        {"the updater cannot be started", false, true},
        {"the message box cannot be shown", true, false},
        {"neither", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPlatform platform;
        platform.msgBoxThrows = c.msgBoxThrows;
        platform.shellThrows = c.shellThrows;
        ScriptedInet inet("3.5", "3.5");
        EXPECT_THROW(startup::versionCheck(platform, inet), ProcessEnded);
        // No further message box reports the failure, and no window is made.
        EXPECT_EQ(platform.calls, (std::vector<std::string>{"MsgBox", "Shell", "End"}));
        EXPECT_EQ(platform.boxes.size(), 1u);
    }
}

}  // namespace
