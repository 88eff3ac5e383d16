// The start-up and TV windows on the recording platform: load sequences, the choice of
// layout, the forum link, closing, and the dispatcher's error report.

#include <regex>

#include <gtest/gtest.h>

#include "fakes/FakePlatform.h"
#include "platform/Hosts.h"
#include "platform/Module1.h"
#include "platform/WinConst.h"
#include "startup/Form3.h"
#include "tvwindow/Form2.h"
#include "tvwindow/form1.h"

namespace {

struct Program {
    fakes::FakePlatform platform;
    platform::Module1 module1{platform};
    platform::Forms forms{platform, module1};
    Program() { forms.start<Form3>(); }
};

const std::string kHost = hosts::kWebHost;
const std::string kForum = std::string("http://") + hosts::kForumHost;

std::vector<std::string> captionsOf(const std::vector<platform::MenuDef>& menu) {
    std::vector<std::string> out;
    for (const auto& m : menu) out.push_back(m.name + "=" + m.caption);
    return out;
}

}  // namespace

TEST(StartupWindow, IsCreatedAloneLoadedAndShown) {
    Program p;
    ASSERT_EQ(p.platform.windows.size(), 1u);
    auto w = p.platform.live("Form3");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->shown);
    EXPECT_EQ(p.platform.quits, 0);
    EXPECT_TRUE(p.platform.messages.empty());
}

TEST(StartupWindow, ButtonsUnloadItFirstThenOpenTheChosenWindow) {
    struct Case {
        const char* button;
        const char* opened;
        const char* browser;
        std::string channel;
        const char* strip;
    };
    const Case cases[] = {
        {"Command1", "form1", "WebBrowser1", kHost + "/tv/index.htm", "WebBrowser2"},
        {"Command2", "Form2", "WebBrowser1", kHost + "/tv/zu364/index.htm", "WebBrowser3"},
    };
    for (const auto& c : cases) {
        Program p;
        p.platform.click("Form3", c.button);
        auto tv = p.platform.live(c.opened);
        ASSERT_TRUE(tv) << c.button;
        EXPECT_FALSE(p.platform.live("Form3"));
        EXPECT_EQ(p.platform.quits, 0) << "the process keeps running through the choice";
        // The start-up window is gone before the TV window is created.
        const auto& order = p.platform.order;
        auto destroyed = std::find(order.begin(), order.end(), "destroy Form3");
        auto created = std::find(order.begin(), order.end(), std::string("create ") + c.opened);
        ASSERT_NE(destroyed, order.end());
        EXPECT_LT(destroyed, created);
        // Load sequence: channel page without a scheme, then the blank strip, then shown.
        const std::vector<std::string> events = {
            "created", std::string("navigate ") + c.browser + " " + c.channel,
            std::string("navigate ") + c.strip + " about:blank", "show"};
        EXPECT_EQ(tv->events, events);
        if (std::string(c.opened) == "Form2") {
            EXPECT_EQ(tv->navigations.count("WebBrowser2"), 0u) << "the covered browser stays empty";
        }
    }
}

TEST(StartupWindow, ForumLabelsStartExplorerMinimizedAndTheWindowStays) {
    Program p;
    p.platform.click("Form3", "Label3");
    p.platform.click("Form3", "Label8");
    ASSERT_EQ(p.platform.starts.size(), 2u);
    for (const auto& s : p.platform.starts) {
        EXPECT_EQ(s.commandLine(), "explorer " + kForum);
        EXPECT_EQ(s.command.program, "explorer");
        EXPECT_EQ(s.command.args, std::vector<std::string>{kForum});
        EXPECT_EQ(s.windowStyle, win::SW_SHOWMINIMIZED);
    }
    EXPECT_TRUE(p.platform.live("Form3"));
}

TEST(StartupWindow, OtherControlsDoNothing) {
    Program p;
    for (const char* name : {"Label1", "Label2", "Label4", "Label5", "Label6", "Image1", "Shape1", "Frame1"})
        p.platform.click("Form3", name);
    EXPECT_TRUE(p.platform.starts.empty());
    EXPECT_TRUE(p.platform.messages.empty());
    EXPECT_EQ(p.platform.windows.size(), 1u);
}

TEST(Closing, TheLastWindowEndsTheProgram) {
    {
        Program p;
        p.platform.closeBox("Form3");
        EXPECT_EQ(p.platform.quits, 1);
        EXPECT_EQ(p.platform.windows.size(), 1u) << "no TV window opens";
    }
    for (const char* button : {"Command1", "Command2"}) {
        Program p;
        p.platform.click("Form3", button);
        EXPECT_EQ(p.platform.quits, 0);
        p.platform.closeBox(std::string(button) == "Command1" ? "form1" : "Form2");
        EXPECT_EQ(p.platform.quits, 1) << button;
        EXPECT_FALSE(p.forms.anyLeft());
    }
}

TEST(Dispatcher, AFailedCommandIsReportedAndTheWindowStays) {
    Program p;
    p.platform.failStart = true;
    p.platform.click("Form3", "Label3");
    ASSERT_EQ(p.platform.messages.size(), 1u);
    const auto& report = p.platform.messages[0];
    EXPECT_NE(report.text.find("53"), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("文件未找到"), std::string::npos) << report.text;
    EXPECT_EQ(report.flags, win::MB_OK | win::MB_ICONERROR);
    EXPECT_FALSE(report.title) << "the report carries the application title";
    EXPECT_TRUE(p.platform.live("Form3"));
    EXPECT_EQ(p.platform.quits, 0);
}

TEST(Dispatcher, AWindowThatCannotBeCreatedLeavesNoWindowAndTheProgramEnds) {
    Program p;
    p.platform.failCreate = "form1";
    p.platform.click("Form3", "Command1");
    ASSERT_EQ(p.platform.messages.size(), 1u);
    EXPECT_NE(p.platform.messages[0].text.find("429"), std::string::npos);
    EXPECT_FALSE(p.forms.anyLeft());
    EXPECT_EQ(p.platform.quits, 1);
}

TEST(Dispatcher, NestedHandlersJudgeOnlyWhenTheOutermostReturns) {
    Program p;
    p.forms.dispatch([&] {
        p.forms.unload(*p.forms.instance<Form3>());
        EXPECT_EQ(p.platform.quits, 0) << "no window for a moment inside a handler";
        p.forms.dispatch([] {});
        EXPECT_EQ(p.platform.quits, 0);
        p.forms.show<Form2>();
    });
    EXPECT_EQ(p.platform.quits, 0);
    EXPECT_TRUE(p.platform.live("Form2"));
}

TEST(TvWindows, MenusHoldEveryEntryInOrder) {
    EXPECT_EQ(captionsOf(form1::stored().menu),
              (std::vector<std::string>{"index=官方网站", "qq=官方QQ群", "qiehuan=切换600*400模式",
                                        "jietu=画面截图", "b=", "book=留言中心", "v=", "n=",
                                        "zhiqian=窗体置前"}));
    EXPECT_EQ(captionsOf(Form2::stored().menu),
              (std::vector<std::string>{"index=官方网站", "book=留言中心", "a=",
                                        "qiehuan=切换800*600模式", "zhiqian=窗体置前"}));
    const auto& qq = form1::stored().menu[1].items;
    ASSERT_EQ(qq.size(), 4u);
    const char* names[] = {"q3", "q4", "q2", "q1"};
    const char* heads[] = {"QQ③群：", "QQ⑤群：", "QQ②群：", "QQ①群："};
    const bool full[] = {false, false, true, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(qq[i].name, names[i]);
        const std::string pattern = std::string("^") + heads[i] + "[0-9]{8}" + (full[i] ? "（满）$" : "$");
        EXPECT_TRUE(std::regex_search(qq[i].caption, std::regex(pattern))) << qq[i].caption;
    }
}

TEST(TvWindows, EntriesWithoutActionsDoNothing) {
    Program p;
    p.platform.click("Form3", "Command1");
    for (const char* name : {"qq", "q1", "q2", "q3", "q4", "b", "v", "n"}) p.platform.click("form1", name);
    EXPECT_TRUE(p.platform.starts.empty());
    EXPECT_TRUE(p.platform.messages.empty());
    EXPECT_EQ(p.platform.live("form1")->events.back(), "show");
    Program s;
    s.platform.click("Form3", "Command2");
    s.platform.click("Form2", "a");
    EXPECT_TRUE(s.platform.starts.empty());
    EXPECT_TRUE(s.platform.messages.empty());
}

TEST(TvWindows, DefinitionsPlaceTheWindowsAndTheirCaptions) {
    const auto& large = form1::stored();
    const auto& small = Form2::stored();
    EXPECT_EQ(large.caption, "Solvane网络电视   ( 版本号:V10.12 )");
    EXPECT_EQ(small.caption, large.caption);
    EXPECT_EQ(large.icon, small.icon);
    EXPECT_EQ(std::make_pair(large.left, large.top), std::make_pair(1290, 945));
    EXPECT_EQ(std::make_pair(small.left, small.top), std::make_pair(2835, 1695));
    EXPECT_FALSE(large.maxButton);
    EXPECT_FALSE(small.maxButton);
    EXPECT_EQ(Form3::stored().placement, platform::Placement::CenterScreen);
    EXPECT_EQ(Form3::stored().caption, "Solvane网络电视");
}
