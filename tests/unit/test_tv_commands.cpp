// The TV windows' menu commands on the recording platform: layout switch, web pages,
// screen capture, keep on top.

#include <algorithm>

#include <gtest/gtest.h>

#include "fakes/FakeProgram.h"
#include "platform/Hosts.h"
#include "platform/WinConst.h"

namespace {

using Log = std::vector<std::string>;

const std::string kHost = hosts::kWebHost;

// The program with its first TV window open, the log of getting there cleared.
struct Watching : fakes::FakeProgram {
    // The button on Form3 decides the window: Command1 opens form1, Command2 opens Form2. Only the
    // order log is cleared, so tests that count messages or window calls rely on the opening
    // having made none.
    explicit Watching(const char* button) {
        start();
        platform.click("Form3", button);
        platform.order.clear();
    }
};

// The layout switch's questions: hyphen-minus, the brackets U+3010 and U+3011, the
// full-width U+FF01; the large window's has a blank before it.
const std::string kLargeQuestion = "Solvane网络电视--\u3010切换界面\u3011 \uFF01";
const std::string kSmallQuestion = "Solvane网络电视--\u3010切换界面\u3011\uFF01";

// Appends whole logs in sequence, so a test of several switches can be written from the two single
// ones.
Log joined(std::initializer_list<Log> parts) {
    Log out;
    for (const Log& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// What a switch logs: the question, the window in use closed (the large one takes its icon
// away), the other one created and loaded, then shown.
const Log kToSmall = {"msgbox " + kLargeQuestion, "notify 2", "destroy form1", "create Form2",
                      "navigate WebBrowser1 " + kHost + "/tv/zu364/index.htm",
                      "navigate WebBrowser3 about:blank", "show Form2"};
// Form2 has no icon, so no "notify" stands before its destruction; form1 adds its own after both
// pages are requested and before it is shown.
const Log kToLarge = {"msgbox " + kSmallQuestion, "destroy Form2", "create form1",
                      "navigate WebBrowser1 " + kHost + "/tv/index.htm",
                      "navigate WebBrowser2 about:blank", "notify 0", "show form1"};

}  // namespace

// After No, the question must be the only entry in the log, which rules out a reload, a second
// show and a new window in one comparison.
TEST(LayoutSwitch, AsksEachWindowsOwnQuestionAndNoLeavesTheWindowAsItWas) {
    const struct {
        const char* button;
        const char* window;
        std::string question;
    } cases[] = {
        {"Command1", "form1", kLargeQuestion},
        {"Command2", "Form2", kSmallQuestion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        Watching w(c.button);
        // Taken before the click and compared at the end: the same window must still be live, not
        // an equal-looking new one.
        const auto before = w.platform.live(c.window);
        w.platform.answers = {win::IDNO};
        w.platform.click(c.window, "qiehuan");
        // No reload, nothing shown anew, no other window.
        EXPECT_EQ(w.platform.order, Log{"msgbox " + c.question});
        // ASSERT, because the checks below index the first message.
        ASSERT_EQ(w.platform.messages.size(), 1u);
        EXPECT_EQ(w.platform.messages[0].title, std::optional<std::string>("切换提示"));
        // 0x134 is 0x4 + 0x30 + 0x100; the last part makes No the default button, so pressing
        // Enter does not switch.
        EXPECT_EQ(w.platform.messages[0].flags, 0x134) << "MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2";
        EXPECT_EQ(w.platform.live(c.window), before);
    }
}

// The IDOK case shows that the command compares with IDNO and not with IDYES: whatever is not No
// switches. The full order also pins that the old window is destroyed before the new one is
// created.
TEST(LayoutSwitch, AnyOtherAnswerUnloadsFirstThenOpensTheOtherAtItsStart) {
    const struct {
        const char* button;
        const char* from;
        int answer;
        Log order;
    } cases[] = {
        {"Command1", "form1", win::IDYES, kToSmall},
        {"Command2", "Form2", win::IDYES, kToLarge},
        {"Command1", "form1", win::IDOK, kToSmall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " answered " + std::to_string(c.answer));
        Watching w(c.button);
        w.platform.answers = {c.answer};
        w.platform.click(c.from, "qiehuan");
        // The two windows never exist at once, and the process keeps running through the
        // switch.
        EXPECT_EQ(w.platform.order, c.order);
        EXPECT_FALSE(w.platform.live(c.from));
    }
}

TEST(LayoutSwitch, BackAndForthStartsEachWindowAnew) {
    Watching w("Command2");
    // One answer for each of the three switches, used up in turn.
    w.platform.answers = {win::IDYES, win::IDYES, win::IDYES};
    w.platform.click("Form2", "qiehuan");
    w.platform.click("form1", "qiehuan");
    w.platform.click("Form2", "qiehuan");
    EXPECT_EQ(w.platform.order, joined({kToLarge, kToSmall, kToLarge}));
    // Form2 is counted twice, from the start and the second switch, although it is closed by now;
    // so windowsOf() includes destroyed windows, and a reused window would lower the count.
    EXPECT_EQ(w.platform.windowsOf("Form2").size(), 2u);
    EXPECT_EQ(w.platform.windowsOf("form1").size(), 2u);
}

// The two windows differ in the site's address: form1 passes it without a closing slash, Form2
// with one. The guestbook address is the same for both.
TEST(WebPageCommands, StartExplorerWithTheirCommandLines) {
    const struct {
        const char* button;
        const char* window;
        const char* entry;
        std::string address;
    } cases[] = {
        {"Command1", "form1", "index", "http://" + kHost},
        {"Command2", "Form2", "index", "http://" + kHost + "/"},
        {"Command1", "form1", "book", "http://" + kHost + "/guestbook/Index.asp"},
        {"Command2", "Form2", "book", "http://" + kHost + "/guestbook/Index.asp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.entry);
        Watching w(c.button);
        w.platform.click(c.window, c.entry);
        w.platform.click(c.window, c.entry);
        // Two picks, two starts; the window is unchanged.
        EXPECT_EQ(w.platform.order, Log(2, "shell explorer " + c.address));
        for (const auto& s : w.platform.starts) {
            // The program and its argument are compared as separate parts, which the joined text
            // in the log cannot tell apart.
            EXPECT_EQ(s.command, (platform::Command{"explorer", {c.address}}));
            EXPECT_EQ(s.windowStyle, 2) << "SW_SHOWMINIMIZED";
        }
    }
}

// The attempt is logged first and the error box after it; the failure ends the command but neither
// closes the window nor escapes from click().
TEST(WebPageCommands, AProgramThatCannotStartIsReportedAndTheWindowStays) {
    for (auto [button, window] : {std::pair{"Command1", "form1"}, std::pair{"Command2", "Form2"}}) {
        SCOPED_TRACE(window);
        Watching w(button);
        w.platform.failStart = true;
        w.platform.click(window, "book");
        EXPECT_EQ(w.platform.order, (Log{"shell explorer http://" + kHost + "/guestbook/Index.asp",
                                         "msgbox 实时错误 '53':\n\n文件未找到"}));
        EXPECT_TRUE(w.platform.live(window));
    }
}

// The second file is tested only if the first was found, so both cases without snapshot.exe log a
// single "dir" and then the message, whatever the state of the dll.
TEST(ScreenCapture, TestsBothFilesInOrderAndStartsTheToolOnlyWhenBothAreThere) {
    const std::string exe = "files\\snapshot.exe", dll = "files\\cameradll.dll";
    const std::string missing = "msgbox 对不起，请检查您的软件是否安装完全或是否有丢失文件。";
    const struct {
        bool snapshot, dll;
        Log order;
    } cases[] = {
        {true, true, {"dir " + exe, "dir " + dll, "shell files\\snapshot.exe"}},
        {false, true, {"dir " + exe, missing}},
        {false, false, {"dir " + exe, missing}},
        {true, false, {"dir " + exe, "dir " + dll, missing}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("snapshot ") + (c.snapshot ? "there" : "missing") + ", dll " +
                     (c.dll ? "there" : "missing"));
        Watching w("Command1");
        // A file exists for the recording platform once its path has an entry; leaving the entry
        // out is what makes it missing.
        if (c.snapshot) w.platform.files[exe] = "snapshot.exe";
        if (c.dll) w.platform.files[dll] = "cameradll.dll";
        w.platform.click("form1", "jietu");
        EXPECT_EQ(w.platform.order, c.order);
        for (const auto& test : w.platform.fileTests) EXPECT_EQ(test.second, 0) << "ordinary files only";
        // This loop and the next pass over nothing when no start or message happened; the order
        // comparison above is what demands that they did.
        for (const auto& s : w.platform.starts) {
            EXPECT_EQ(s.command, (platform::Command{"files\\snapshot.exe", {}}));
            EXPECT_EQ(s.windowStyle, 2) << "SW_SHOWMINIMIZED";
        }
        for (const auto& m : w.platform.messages) {
            EXPECT_EQ(m.flags, 64) << "MB_ICONINFORMATION";
            EXPECT_FALSE(m.title) << "the application title";
        }
        EXPECT_TRUE(w.platform.live("form1"));
    }
}

// Three clicks show the toggle in both directions and back again. The command keeps no state but
// the caption, so each click reads what the previous one wrote.
TEST(KeepOnTop, TheCaptionIsTheStateAndTheCallComesFirst) {
    for (auto [button, window] : {std::pair{"Command2", "Form2"}, std::pair{"Command1", "form1"}}) {
        SCOPED_TRACE(window);
        Watching w(button);
        const auto hWnd = w.platform.live(window)->hWnd;
        w.platform.click(window, "zhiqian");
        w.platform.click(window, "zhiqian");
        w.platform.click(window, "zhiqian");
        using Call = std::array<std::int32_t, 7>;
        // After the handle, -1 puts the window among the topmost ones and -2 takes it out. Flags 3
        // are SWP_NOSIZE and SWP_NOMOVE, so the four zeros for position and size are ignored and
        // the window stays where it is.
        EXPECT_EQ(w.platform.windowPosCalls,
                  (std::vector<Call>{{hWnd, -1, 0, 0, 0, 0, 3}, {hWnd, -2, 0, 0, 0, 0, 3}, {hWnd, -1, 0, 0, 0, 0, 3}}));
        // The caption changes after the window call, so each pair stands in that order in the log.
        EXPECT_EQ(w.platform.order,
                  (Log{"setwindowpos -1", "caption zhiqian 取消置前", "setwindowpos -2",
                       "caption zhiqian 窗体置前", "setwindowpos -1", "caption zhiqian 取消置前"}));
    }
}

// Only the exact stored caption leads to -1. An unknown one is treated as "on top now": the window
// is released and the caption returns to the stored text, so the next click works normally.
TEST(KeepOnTop, AnyCaptionButTheStoredOneReleases) {
    Watching w("Command2");
    w.platform.live("Form2")->captions["zhiqian"] = "something else";
    w.platform.click("Form2", "zhiqian");
    EXPECT_EQ(w.platform.order, (Log{"setwindowpos -2", "caption zhiqian 窗体置前"}));
}

TEST(KeepOnTop, ANewSmallWindowStartsNotOnTop) {
    Watching w("Command2");
    // Puts the first small window on top, so the switch there and back has a state that could
    // wrongly be carried over.
    w.platform.click("Form2", "zhiqian");
    w.platform.answers = {win::IDYES, win::IDYES};
    w.platform.click("Form2", "qiehuan");
    w.platform.click("form1", "qiehuan");
    auto again = w.platform.live("Form2");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->captions["zhiqian"], "窗体置前");
    // The one call is from the first window's click; the new window's caption therefore agrees
    // with its real position.
    EXPECT_EQ(w.platform.windowPosCalls.size(), 1u) << "nothing puts the new window on top";
}
