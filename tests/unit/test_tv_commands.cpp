// The TV windows' menu commands on the recording platform: layout switch, web pages,
// screen capture, keep on top.

#include <gtest/gtest.h>

#include "fakes/FakePlatform.h"
#include "platform/Hosts.h"
#include "platform/Module1.h"
#include "platform/WinConst.h"
#include "startup/Form3.h"
#include "tvwindow/Form2.h"
#include "tvwindow/form1.h"

namespace {

const std::string kHost = hosts::kWebHost;

// The program with its first TV window open.
struct Watching {
    fakes::FakePlatform platform;
    platform::Module1 module1{platform};
    platform::Forms forms{platform, module1};
    explicit Watching(const char* button) {
        forms.start<Form3>();
        platform.click("Form3", button);
        platform.order.clear();
    }
};

const char* kMissing = "对不起，请检查您的软件是否安装完全或是否有丢失文件。";

}  // namespace

TEST(LayoutSwitch, AsksEachWindowsOwnQuestion) {
    struct Case {
        const char* button;
        const char* window;
        const char* question;
    };
    for (const Case& c : {Case{"Command1", "form1", "Solvane网络电视--【切换界面】 ！"},
                          Case{"Command2", "Form2", "Solvane网络电视--【切换界面】！"}}) {
        Watching w(c.button);
        w.platform.answers = {win::IDNO};
        w.platform.click(c.window, "qiehuan");
        ASSERT_EQ(w.platform.messages.size(), 1u);
        EXPECT_EQ(w.platform.messages[0].text, c.question);
        EXPECT_EQ(w.platform.messages[0].title, std::optional<std::string>("切换提示"));
        EXPECT_EQ(w.platform.messages[0].flags, 0x134);
    }
}

TEST(LayoutSwitch, NoLeavesTheWindowAsItWas) {
    for (auto [button, window] : {std::pair{"Command1", "form1"}, std::pair{"Command2", "Form2"}}) {
        Watching w(button);
        auto before = w.platform.live(window);
        const auto events = before->events;
        w.platform.answers = {win::IDNO};
        w.platform.click(window, "qiehuan");
        EXPECT_EQ(w.platform.live(window), before);
        EXPECT_EQ(before->events, events) << "no reload, nothing shown anew";
        EXPECT_EQ(w.platform.windows.size(), 2u);
        EXPECT_TRUE(w.platform.starts.empty());
    }
}

TEST(LayoutSwitch, AnyOtherAnswerUnloadsFirstThenOpensTheOtherAtItsStart) {
    struct Case {
        const char* button;
        const char* from;
        const char* to;
        std::string channel;
        int answer;
    };
    const Case cases[] = {
        {"Command1", "form1", "Form2", kHost + "/tv/zu364/index.htm", win::IDYES},
        {"Command2", "Form2", "form1", kHost + "/tv/index.htm", win::IDYES},
        {"Command1", "form1", "Form2", kHost + "/tv/zu364/index.htm", win::IDOK},
    };
    for (const auto& c : cases) {
        Watching w(c.button);
        w.platform.answers = {c.answer};
        w.platform.click(c.from, "qiehuan");
        EXPECT_FALSE(w.platform.live(c.from));
        auto opened = w.platform.live(c.to);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->navigations["WebBrowser1"], std::vector<std::string>{c.channel});
        EXPECT_EQ(opened->events.back(), "show");
        const auto& order = w.platform.order;
        const auto gone = std::find(order.begin(), order.end(), std::string("destroy ") + c.from);
        const auto made = std::find(order.begin(), order.end(), std::string("create ") + c.to);
        ASSERT_NE(gone, order.end());
        EXPECT_LT(gone, made) << "the two windows never exist at once";
        EXPECT_EQ(w.platform.quits, 0) << "the process keeps running through a switch";
    }
}

TEST(LayoutSwitch, BackAndForthStartsEachWindowAnew) {
    Watching w("Command2");
    w.platform.answers = {win::IDYES, win::IDYES, win::IDYES};
    w.platform.click("Form2", "qiehuan");
    w.platform.click("form1", "qiehuan");
    w.platform.click("Form2", "qiehuan");
    EXPECT_EQ(w.platform.windowsOf("Form2").size(), 2u);
    EXPECT_EQ(w.platform.windowsOf("form1").size(), 2u);
    for (const auto& large : w.platform.windowsOf("form1"))
        EXPECT_EQ(large->navigations["WebBrowser1"], std::vector<std::string>{kHost + "/tv/index.htm"});
    EXPECT_EQ(w.platform.quits, 0);
}

TEST(WebPageCommands, StartExplorerWithTheirCommandLines) {
    struct Case {
        const char* button;
        const char* window;
        const char* entry;
        std::string line;
    };
    const Case cases[] = {
        {"Command1", "form1", "index", "explorer http://" + kHost},
        {"Command2", "Form2", "index", "explorer http://" + kHost + "/"},
        {"Command1", "form1", "book", "explorer http://" + kHost + "/guestbook/Index.asp"},
        {"Command2", "Form2", "book", "explorer http://" + kHost + "/guestbook/Index.asp"},
    };
    for (const auto& c : cases) {
        Watching w(c.button);
        const auto events = w.platform.live(c.window)->events;
        w.platform.click(c.window, c.entry);
        w.platform.click(c.window, c.entry);
        ASSERT_EQ(w.platform.starts.size(), 2u) << "two picks, two starts";
        for (const auto& s : w.platform.starts) {
            EXPECT_EQ(s.commandLine(), c.line);
            EXPECT_EQ(s.command.program, "explorer");
            EXPECT_EQ(s.command.args.size(), 1u);
            EXPECT_EQ(s.windowStyle, win::SW_SHOWMINIMIZED);
        }
        EXPECT_EQ(w.platform.live(c.window)->events, events) << "the window is unchanged";
        EXPECT_TRUE(w.platform.messages.empty());
    }
}

TEST(WebPageCommands, AProgramThatCannotStartIsReportedAndTheWindowStays) {
    for (auto [button, window] : {std::pair{"Command1", "form1"}, std::pair{"Command2", "Form2"}}) {
        Watching w(button);
        w.platform.failStart = true;
        w.platform.click(window, "book");
        ASSERT_EQ(w.platform.messages.size(), 1u);
        EXPECT_NE(w.platform.messages[0].text.find("文件未找到"), std::string::npos);
        EXPECT_TRUE(w.platform.live(window));
        EXPECT_EQ(w.platform.quits, 0);
    }
}

TEST(ScreenCapture, TestsBothFilesInOrderAndStartsTheToolOnlyWhenBothAreThere) {
    struct Case {
        bool snapshot, dll;
        std::vector<std::string> tested;
        bool started;
    };
    const std::string exe = "files\\snapshot.exe", dll = "files\\cameradll.dll";
    const Case cases[] = {
        {true, true, {exe, dll}, true},
        {false, true, {exe}, false},
        {false, false, {exe}, false},
        {true, false, {exe, dll}, false},
    };
    for (const auto& c : cases) {
        Watching w("Command1");
        if (c.snapshot) w.platform.files[exe] = "snapshot.exe";
        if (c.dll) w.platform.files[dll] = "cameradll.dll";
        w.platform.click("form1", "jietu");
        std::vector<std::string> tested;
        for (const auto& [path, attributes] : w.platform.fileTests) {
            tested.push_back(path);
            EXPECT_EQ(attributes, 0);
        }
        EXPECT_EQ(tested, c.tested);
        if (c.started) {
            ASSERT_EQ(w.platform.starts.size(), 1u);
            EXPECT_EQ(w.platform.starts[0].commandLine(), "files\\snapshot.exe");
            EXPECT_TRUE(w.platform.starts[0].command.args.empty());
            EXPECT_EQ(w.platform.starts[0].windowStyle, win::SW_SHOWMINIMIZED);
            EXPECT_TRUE(w.platform.messages.empty());
        } else {
            EXPECT_TRUE(w.platform.starts.empty());
            ASSERT_EQ(w.platform.messages.size(), 1u);
            EXPECT_EQ(w.platform.messages[0].text, kMissing);
            EXPECT_EQ(w.platform.messages[0].flags, 64);
            EXPECT_FALSE(w.platform.messages[0].title) << "the application title";
        }
        EXPECT_TRUE(w.platform.live("form1"));
    }
}

TEST(KeepOnTop, TheCaptionIsTheStateAndTheCallComesFirst) {
    for (auto [button, window] : {std::pair{"Command2", "Form2"}, std::pair{"Command1", "form1"}}) {
        Watching w(button);
        const auto hWnd = w.platform.live(window)->hWnd;
        w.platform.click(window, "zhiqian");
        w.platform.click(window, "zhiqian");
        w.platform.click(window, "zhiqian");
        using Call = std::array<std::int32_t, 7>;
        EXPECT_EQ(w.platform.windowPosCalls,
                  (std::vector<Call>{{hWnd, -1, 0, 0, 0, 0, 3}, {hWnd, -2, 0, 0, 0, 0, 3}, {hWnd, -1, 0, 0, 0, 0, 3}}));
        EXPECT_EQ(w.platform.order,
                  (std::vector<std::string>{"setwindowpos -1", "caption zhiqian 取消置前", "setwindowpos -2",
                                            "caption zhiqian 窗体置前", "setwindowpos -1",
                                            "caption zhiqian 取消置前"}));
    }
}

TEST(KeepOnTop, AnyCaptionButTheStoredOneReleases) {
    Watching w("Command2");
    w.platform.live("Form2")->captions["zhiqian"] = "something else";
    w.platform.click("Form2", "zhiqian");
    ASSERT_EQ(w.platform.windowPosCalls.size(), 1u);
    EXPECT_EQ(w.platform.windowPosCalls[0][1], win::HWND_NOTOPMOST);
    EXPECT_EQ(w.platform.live("Form2")->captions["zhiqian"], "窗体置前");
}

TEST(KeepOnTop, ANewSmallWindowStartsNotOnTop) {
    Watching w("Command2");
    w.platform.click("Form2", "zhiqian");
    w.platform.answers = {win::IDYES, win::IDYES};
    w.platform.click("Form2", "qiehuan");
    w.platform.click("form1", "qiehuan");
    auto again = w.platform.live("Form2");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->captions["zhiqian"], "窗体置前");
    EXPECT_EQ(w.platform.windowPosCalls.size(), 1u) << "nothing puts the new window on top";
}
