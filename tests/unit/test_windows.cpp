// The start-up and TV windows on the recording platform: load sequences, the choice of
// layout, the forum link, closing, and the dispatcher's error report.

#include <regex>

#include <gtest/gtest.h>

#include "fakes/FakeProgram.h"
#include "platform/Hosts.h"
#include "platform/WinConst.h"
#include "startup/Form3.h"
#include "tvwindow/Form2.h"
#include "tvwindow/form1.h"

namespace {

using Log = std::vector<std::string>;

// The program with its start-up window shown.
struct Program : fakes::FakeProgram {
    // start() runs the version check as well, so this relies on the fake's default headers causing
    // no hand-off; ProcessEnded would otherwise escape from the constructor.
    Program() { start(); }
};

const std::string kHost = hosts::kWebHost;
const std::string kForum = std::string("http://") + hosts::kForumHost;

// Turns the top level into "name=caption" strings, so an entry without a caption gives "b=".
// Submenu items are not walked.
std::vector<std::string> captionsOf(const std::vector<platform::MenuDef>& menu) {
    std::vector<std::string> out;
    for (const auto& m : menu) out.push_back(m.name + "=" + m.caption);
    return out;
}

}  // namespace

TEST(StartupWindow, IsCreatedAloneAndShownOnceTheVersionCheckHasRun) {
    // The plain FakeProgram is used because the headers must be set before start() runs.
    fakes::FakeProgram p;
    p.platform.inet.headers = {"3.4", "3.4"};
    p.start();
    EXPECT_EQ(p.platform.order,
              (Log{"create Form3", "openurl http://" + kHost + "/updata/ver.asp", "getheader version",
                   "getheader version", "show Form3"}));
    ASSERT_TRUE(p.platform.live("Form3"));
    EXPECT_TRUE(p.platform.live("Form3")->shown);
}

// What the start-up window's buttons do, from the one ordered log: the start-up window is
// gone before the TV window is created; the channel page is navigated without a scheme,
// then the strip; the large window adds its icon; then the window is shown.
TEST(TvWindows, LoadSequenceAfterTheStartupWindowsButton) {
    // The notify number is the shell message: 0 is NIM_ADD. Form2 has no icon step, so its row
    // goes straight from the last navigation to the show.
    const struct {
        const char* button;
        const char* window;
        Log order;
    } cases[] = {
        {"Command1", "form1",
         {"destroy Form3", "create form1", "navigate WebBrowser1 " + kHost + "/tv/index.htm",
          "navigate WebBrowser2 about:blank", "notify 0", "show form1"}},
        {"Command2", "Form2",
         {"destroy Form3", "create Form2", "navigate WebBrowser1 " + kHost + "/tv/zu364/index.htm",
          "navigate WebBrowser3 about:blank", "show Form2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Program p;
        p.platform.order.clear();
        p.platform.click("Form3", c.button);
        EXPECT_EQ(p.platform.order, c.order);
        EXPECT_FALSE(p.platform.live("Form3"));
        ASSERT_TRUE(p.platform.live(c.window));
        EXPECT_TRUE(p.platform.live(c.window)->shown);
    }
}

TEST(StartupWindow, ForumLabelsStartExplorerMinimizedAndTheWindowStays) {
    for (const char* label : {"Label3", "Label8"}) {
        SCOPED_TRACE(label);
        Program p;
        p.platform.order.clear();
        p.platform.click("Form3", label);
        EXPECT_EQ(p.platform.order, Log{"shell explorer " + kForum});
        ASSERT_EQ(p.platform.starts.size(), 1u);
        // The log holds one joined line, which cannot show where a word ends; comparing the
        // command field by field proves that the address is a single argument.
        EXPECT_EQ(p.platform.starts[0].command, (platform::Command{"explorer", {kForum}}));
        EXPECT_EQ(p.platform.starts[0].windowStyle, 2) << "SW_SHOWMINIMIZED";
        EXPECT_TRUE(p.platform.live("Form3"));
    }
}

TEST(StartupWindow, OtherControlsDoNothing) {
    Program p;
    p.platform.order.clear();
    // A click on a control without a handler must leave the log empty, without even an error
    // message.
    for (const char* name : {"Label1", "Label2", "Label4", "Label5", "Label6", "Image1", "Shape1", "Frame1"})
        p.platform.click("Form3", name);
    EXPECT_EQ(p.platform.order, Log{});
}

// For form1 the delete request ("notify 2", NIM_DELETE) precedes the destruction because it names
// the icon by the window's handle. "quit" comes last, once no window is left.
TEST(Closing, TheLastWindowEndsTheProgram) {
    const struct {
        const char* button;   // nullptr: the start-up window is closed
        const char* window;
        Log order;
    } cases[] = {
        {nullptr, "Form3", {"destroy Form3", "quit"}},
        {"Command1", "form1", {"notify 2", "destroy form1", "quit"}},
        {"Command2", "Form2", {"destroy Form2", "quit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        Program p;
        if (c.button) p.platform.click("Form3", c.button);
        p.platform.order.clear();
        p.platform.closeBox(c.window);
        EXPECT_EQ(p.platform.order, c.order) << "no other window opens";
        EXPECT_FALSE(p.forms.anyLeft());
    }
}

// The fake's start logs the call and then fails; the dispatcher turns the failure into one message
// box, so no exception reaches the caller of click().
TEST(Dispatcher, AFailedCommandIsReportedAndTheWindowStays) {
    Program p;
    p.platform.failStart = true;
    p.platform.order.clear();
    p.platform.click("Form3", "Label3");
    EXPECT_EQ(p.platform.order, (Log{"shell explorer " + kForum, "msgbox 实时错误 '53':\n\n文件未找到"}));
    ASSERT_EQ(p.platform.messages.size(), 1u);
    EXPECT_EQ(p.platform.messages[0].flags, 0x10) << "MB_OK | MB_ICONERROR";
    EXPECT_FALSE(p.platform.messages[0].title) << "the report carries the application title";
    EXPECT_TRUE(p.platform.live("Form3"));
}

// Form3 is already gone when creating form1 fails, so the report comes at a moment without
// windows. The quit has to follow the message, otherwise the program would keep running with
// nothing left to close.
TEST(Dispatcher, AWindowThatCannotBeCreatedLeavesNoWindowAndTheProgramEnds) {
    Program p;
    p.platform.failCreate = "form1";
    p.platform.order.clear();
    p.platform.click("Form3", "Command1");
    EXPECT_EQ(p.platform.order,
              (Log{"destroy Form3", "create form1", "msgbox 实时错误 '429':\n\n部件无法创建", "quit"}));
    EXPECT_FALSE(p.forms.anyLeft());
}

// Switching layouts unloads one window before showing the next, so the number of windows passes
// through zero inside a handler. Judging at that moment, or when an inner dispatch returns, would
// quit the program in mid-switch.
TEST(Dispatcher, NestedHandlersJudgeOnlyWhenTheOutermostReturns) {
    Program p;
    p.forms.dispatch([&] {
        p.forms.unload(*p.forms.instance<Form3>());
        EXPECT_EQ(p.platform.quits, 0) << "no window for a moment inside a handler";
        // An empty nested handler: its return finds no window, yet the outer one is still running.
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
    // The size is asserted because the loop below uses the same index for groups, which has four
    // rows.
    ASSERT_EQ(qq.size(), 4u);
    // The rows follow the menu's order q3, q4, q2, q1, not the order of the names.
    const struct {
        const char* name;
        const char* pattern;   // "QQ", a circled digit, "群", U+FF1A, eight digits, "（满）" for full ones
    } groups[] = {
        {"q3", "^QQ③群\uFF1A[0-9]{8}$"},
        {"q4", "^QQ⑤群\uFF1A[0-9]{8}$"},
        {"q2", "^QQ②群\uFF1A[0-9]{8}（满）$"},
        {"q1", "^QQ①群\uFF1A[0-9]{8}（满）$"},
    };
    for (std::size_t i = 0; i < qq.size(); ++i) {
        EXPECT_EQ(qq[i].name, groups[i].name);
        // With ^ and $ the search must match the whole caption. The patterns are UTF-8 bytes, and
        // their bracket expression holds ASCII digits alone, so matching byte by byte gives the
        // intended result.
        EXPECT_TRUE(std::regex_search(qq[i].caption, std::regex(groups[i].pattern))) << qq[i].caption;
        EXPECT_TRUE(qq[i].items.empty());
    }
}

// These names have no on() handler in either window's constructor: qq is the head of a submenu, q1
// to q4 just show text, and b, v, n and a have empty captions.
TEST(TvWindows, EntriesWithoutActionsDoNothing) {
    const struct {
        const char* button;
        const char* window;
        std::vector<const char*> entries;
    } cases[] = {
        {"Command1", "form1", {"qq", "q1", "q2", "q3", "q4", "b", "v", "n"}},
        {"Command2", "Form2", {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        Program p;
        p.platform.click("Form3", c.button);
        p.platform.order.clear();
        for (const char* entry : c.entries) p.platform.click(c.window, entry);
        EXPECT_EQ(p.platform.order, Log{});
    }
}

TEST(Windows, DefinitionsPlaceTheWindowsAndTheirCaptions) {
    const struct {
        const platform::FormDefinition& def;
        const char* className;
        const char* caption;
        platform::Placement placement;
        int left, top;   // of the client area, twips; fixed placement only
        const char* icon;
    } cases[] = {
        // Three ASCII blanks, "(", a blank, "版本号", an ASCII colon, "V10.12", a blank, ")".
        {form1::stored(), "form1", "Solvane网络电视   ( 版本号:V10.12 )", platform::Placement::Fixed, 1290, 945,
         "tv.ico"},
        {Form2::stored(), "Form2", "Solvane网络电视   ( 版本号:V10.12 )", platform::Placement::Fixed, 2835, 1695,
         "tv.ico"},
        {Form3::stored(), "Form3", "Solvane网络电视", platform::Placement::CenterScreen, 0, 0, "startup.ico"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_EQ(c.def.className, c.className);
        EXPECT_EQ(c.def.caption, c.caption);
        EXPECT_EQ(c.def.placement, c.placement);
        // The zeros in Form3's row are fillers: its placement is CenterScreen, so left and top are
        // not compared.
        if (c.placement == platform::Placement::Fixed) {
            EXPECT_EQ(c.def.left, c.left);
            EXPECT_EQ(c.def.top, c.top);
        }
        EXPECT_EQ(c.def.icon, c.icon);
        EXPECT_TRUE(c.def.minButton);
        EXPECT_FALSE(c.def.maxButton);
    }
}
