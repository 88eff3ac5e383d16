// The start-up window's version check: what the header's value decides, what every failure
// leads to, and what the hand-off asks of the platform.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/FakeProgram.h"
#include "platform/Forms.h"
#include "platform/Hosts.h"
#include "startup/VersionCheck.h"

namespace {

using fakes::FakeInet;
using platform::Command;
using platform::ProcessEnded;

using Log = std::vector<std::string>;

const std::string kVersionPage = std::string("http://") + hosts::kWebHost + "/updata/ver.asp";
// The full-width comma U+FF0C and exclamation mark U+FF01.
const std::string kNewVersionText = "发现新版本\uFF0C需要升级\uFF01";
// The recording platform's program folder holds a blank.
const std::string kUpdaterLine = "shell \"/opt/solvane tv/update.exe\" update";

// The log of a check: the request, `reads` header reads, and the hand-off when there is one.
Log checkLog(std::size_t reads, bool handOff) {
    // The first entry is the full request address, so a changed host or path shows up in the
    // comparison.
    Log log{"openurl " + kVersionPage};
    // With `reads` at 0 this inserts nothing, so a failed request leaves a log of one line.
    log.insert(log.end(), reads, "getheader version");
    if (handOff) log.insert(log.end(), {"msgbox " + kNewVersionText, kUpdaterLine, "end"});
    return log;
}

// Two conditions must both hold for a hand-off: the first read's answer (A) is not empty, and the
// second read's answer (B) differs from "3.4" in some byte. So "3.4" then "3.5" hands off, "3.5"
// then "3.4" does not, and "3.40" counts as new because nothing is compared as a number.
TEST(VersionCheck, DecisionTable) {
    using Failure = FakeInet::Failure;
    const struct {
        const char* what;
        // These are std::string and not char pointers because one row carries a NUL. That row
        // passes the length 4; built from the bare literal, the text would stop at the NUL, equal
        // "3.4" and expect no hand-off.
        std::string first, second;   // the two reads' answers
        Failure failRequest;
        int failRead;                // 1: the first read raises, 2: the second
        bool handOff;
        // A read that raises is still counted: a failing first read gives 1, a failing second
        // gives 2, and a failing request gives 0 because no read follows it.
        std::size_t reads;
    } cases[] = {
        {"no header or an empty one", "", "", Failure::None, 0, false, 2},
        {"the built-in version", "3.4", "3.4", Failure::None, 0, false, 2},
        {"later", "3.5", "3.5", Failure::None, 0, true, 2},
        {"older counts as new", "3.3", "3.3", Failure::None, 0, true, 2},
        {"not a number: 3.40", "3.40", "3.40", Failure::None, 0, true, 2},
        {"3.4.0", "3.4.0", "3.4.0", Failure::None, 0, true, 2},
        {"V3.4", "V3.4", "V3.4", Failure::None, 0, true, 2},
        {"letter case counts", "v3.4", "v3.4", Failure::None, 0, true, 2},
        {"the check trims nothing itself", " 3.4", " 3.4", Failure::None, 0, true, 2},
        {"an ideographic space after 3.4", "3.4\u3000", "3.4\u3000", Failure::None, 0, true, 2},
        {"full-width digits", "３.４", "３.４", Failure::None, 0, true, 2},
        {"a NUL after 3.4", std::string("3.4\0", 4), std::string("3.4\0", 4), Failure::None, 0, true, 2},
        {"first read empty: A false, second still read", "", "3.5", Failure::None, 0, false, 2},
        {"second read 3.4: B false", "3.5", "3.4", Failure::None, 0, false, 2},
        {"A from the first, B from the second", "3.4", "3.5", Failure::None, 0, true, 2},
        {"request fails", "3.5", "3.5", Failure::RuntimeError, 0, false, 0},
        {"request runs out of memory", "3.5", "3.5", Failure::BadAlloc, 0, false, 0},
        {"request throws what is no exception", "3.5", "3.5", Failure::NotAnException, 0, false, 0},
        {"first read fails", "3.5", "3.5", Failure::None, 1, false, 1},
        {"second read fails", "3.5", "3.5", Failure::None, 2, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new platform for each row, since its log grows with the calls and would carry over
        // into the next comparison.
        fakes::FakePlatform platform;
        platform.inet.headers = {c.first, c.second};
        platform.inet.failRequest = c.failRequest;
        platform.inet.failRead = c.failRead;
        // The fake ends the program by throwing ProcessEnded, so a hand-off leaves versionCheck by
        // that exception.
        if (c.handOff) {
            EXPECT_THROW(startup::versionCheck(platform, platform.inet), ProcessEnded);
        } else {
            // Failures inside the check must not reach the caller, including the thrown value that
            // is no std::exception.
            EXPECT_NO_THROW(startup::versionCheck(platform, platform.inet));
        }
        // Nothing but the request and the reads when there is no new version: no message,
        // no window.
        EXPECT_EQ(platform.order, checkLog(c.reads, c.handOff));
    }
}

// start() creates Form3 before it runs the check, so the ProcessEnded thrown by the hand-off has
// to pass out through start() before the window is shown.
TEST(HandOff, EndsTheProgramBeforeTheStartupWindowIsShown) {
    fakes::FakeProgram program;
    program.platform.inet.headers = {"3.5", "3.5"};
    EXPECT_THROW(program.start(), ProcessEnded);
    const Log& order = program.platform.order;
    Log expected = checkLog(2, true);
    expected.insert(expected.begin(), "create Form3");
    // Stops the test on a short log; the iterator arithmetic below would otherwise run past its
    // end.
    ASSERT_GE(order.size(), expected.size());
    // Compares the beginning alone; later entries are left open, apart from the show counted
    // below.
    EXPECT_EQ(Log(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_EQ(std::count(order.begin(), order.end(), "show Form3"), 0);
}

TEST(HandOff, ShowsTheMessageThenStartsTheUpdaterThenEnds) {
    fakes::FakePlatform platform;
    EXPECT_THROW(startup::handOff(platform), ProcessEnded);
    EXPECT_EQ(platform.order, (Log{"msgbox " + kNewVersionText, kUpdaterLine, "end"}));

    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].flags, 0) << "MB_OK: one button, no icon";
    EXPECT_EQ(platform.messages[0].title, std::optional<std::string>("升级"));
    ASSERT_EQ(platform.starts.size(), 1u);
    EXPECT_EQ(platform.starts[0].windowStyle, 1) << "SW_SHOWNORMAL";
}

// The path is the program's folder plus "/update.exe", and the command line puts it in double
// quotes so that blanks, semicolons and # stay part of one word. A quote inside the folder gets a
// backslash: /tmp/x" y becomes "/tmp/x\" y/update.exe".
TEST(HandOff, UpdaterFromTheProgramsFolderWhateverItsName) {
    const struct {
        std::string folder;
        std::string commandLine;
    } cases[] = {
        {"/usr/lib/solvane", "\"/usr/lib/solvane/update.exe\" update"},
        {"/home/li/My Programs/Solvane TV", "\"/home/li/My Programs/Solvane TV/update.exe\" update"},
        {"/tmp/say \"hi\"", "\"/tmp/say \\\"hi\\\"/update.exe\" update"},
        {"/tmp/x\" y", "\"/tmp/x\\\" y/update.exe\" update"},
        {"/tmp/x; rm -rf ~ #", "\"/tmp/x; rm -rf ~ #/update.exe\" update"},
        {"/opt/电视", "\"/opt/电视/update.exe\" update"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        fakes::FakePlatform platform;
        platform.app.path = c.folder;
        EXPECT_THROW(startup::handOff(platform), ProcessEnded);
        ASSERT_EQ(platform.starts.size(), 1u);
        // The file itself as one word, quoted, and the one argument.
        EXPECT_EQ(platform.starts[0].command, (Command{c.folder + "/update.exe", {"update"}, true}));
        EXPECT_EQ(platform.starts[0].commandLine(), c.commandLine);
    }
}

// The message and the start may each fail without stopping what follows, and the failed call still
// stands in the log, so the three rows expect the same entries as a hand-off that succeeds.
TEST(HandOff, EndsWhateverFailsBefore) {
    const struct {
        const char* what;
        bool failMessageBox, failStart;
    } cases[] = {
        {"the updater cannot be started", false, true},
        {"the message box cannot be shown", true, false},
        {"neither", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::FakePlatform platform;
        platform.failMessageBox = c.failMessageBox;
        platform.failStart = c.failStart;
        platform.inet.headers = {"3.5", "3.5"};
        EXPECT_THROW(startup::versionCheck(platform, platform.inet), ProcessEnded);
        // No further message box reports the failure, and no window is made.
        EXPECT_EQ(platform.order, checkLog(2, true));
    }
}

}  // namespace
