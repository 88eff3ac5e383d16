// Definitions to pixels, HIMETRIC and the stacking rule.

#include <gtest/gtest.h>

#include "platform/Definition.h"
#include "startup/Form3.h"
#include "tvwindow/Form2.h"
#include "tvwindow/form1.h"

using platform::twipsToHimetric;
using platform::twipsToPixels;

// An inch is 1440 twips, so a pixel at 96 dpi is 15 twips. Results round to the nearest pixel: 7
// twips give 0 and 8 give 1. The half rounds up: 9405 twips at 144 dpi are 940.5 and become 941.
TEST(Layout, TwipsToPixelsAtTheScreensDpi) {
    struct Case {
        int twips;
        double dpi;
        int pixels;
    };
    const Case cases[] = {
        {1290, 96, 86},  {945, 96, 63},   {11940, 96, 796}, {9405, 96, 627}, {2835, 96, 189},
        {1695, 96, 113}, {8970, 96, 598}, {6885, 96, 459},  {4965, 96, 331}, {3390, 96, 226},
        {390, 96, 26},   {-120, 96, -8},  {7, 96, 0},       {8, 96, 1},      {1440, 120, 120},
        {9405, 144, 941}, {0, 96, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(twipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
}

// An inch is 2540 HIMETRIC units, so 735 twips are 1296.46 and give 1296, while 255 are 449.79 and
// give 450. Cutting off the fraction would fail the second.
TEST(Layout, TwipsToHimetricRoundsToNearest) {
    const struct {
        int twips, himetric;
    } cases[] = {{735, 1296}, {375, 661}, {255, 450}, {30, 53}, {1440, 2540}, {0, 0}, {1, 2}};
    for (const auto& c : cases) EXPECT_EQ(twipsToHimetric(c.twips), c.himetric) << c.twips << " twips";
}

namespace {
// Turns the pointers into names, so that a failed comparison prints readable text instead of
// addresses.
std::vector<std::string> names(const std::vector<const platform::ControlDef*>& order) {
    std::vector<std::string> out;
    for (auto* c : order) out.push_back(c->name);
    return out;
}
}  // namespace

TEST(Layout, StartupFramePaintsWindowlessControlsFirstAndTheFirstStoredLast) {
    const auto order = names(platform::paintOrder(Form3::stored(), "Frame1"));
    const std::vector<std::string> expected = {"Shape1", "Label1", "Label2", "Label3", "Label4",
                                               "Label5", "Label6", "Label8", "Image1", "Command1",
                                               "Command2"};
    EXPECT_EQ(order, expected);
    // An empty container name asks for the form's own level. Frame1 is one entry there and its
    // children are not listed.
    const auto top = names(platform::paintOrder(Form3::stored(), ""));
    EXPECT_EQ(top, std::vector<std::string>{"Frame1"});   // Inet1 takes no place
}

// The list runs from the bottom of the stack to the top, so the last name is the control that
// covers the others.
TEST(Layout, ChannelBrowserLiesAboveEverythingInBothTvWindows) {
    const auto large = names(platform::paintOrder(form1::stored(), ""));
    EXPECT_EQ(large, (std::vector<std::string>{"WindowsMediaPlayer2", "WindowsMediaPlayer1",
                                               "WebBrowser2", "WebBrowser1"}));
    const auto small = names(platform::paintOrder(Form2::stored(), ""));
    // The small window's covered, never navigated WebBrowser2 is not built.
    EXPECT_EQ(small, (std::vector<std::string>{"WebBrowser3", "WebBrowser1"}));
}

TEST(Layout, BrowsersCoverTheWholeClientAreaWithA26PixelStrip) {
    struct Case {
        const platform::FormDefinition& def;
        const char* channel;
        const char* strip;
    };
    for (const Case& c : {Case{form1::stored(), "WebBrowser1", "WebBrowser2"},
                          Case{Form2::stored(), "WebBrowser1", "WebBrowser3"}}) {
        const platform::ControlDef* channel = nullptr;
        const platform::ControlDef* strip = nullptr;
        for (const auto& ctl : c.def.controls) {
            if (ctl.name == c.channel) channel = &ctl;
            if (ctl.name == c.strip) strip = &ctl;
        }
        // Both names must have been found, as the checks below read through the pointers.
        ASSERT_TRUE(channel && strip);
        const int width = twipsToPixels(c.def.clientWidth, 96);
        const int height = twipsToPixels(c.def.clientHeight, 96);
        // Adds in twips and rounds once. Rounding the parts first can be a pixel off: 8 and 8
        // twips would give 1 + 1, but their sum of 16 gives 1.
        const int channelBottom = twipsToPixels(channel->rect.top + channel->rect.height, 96);
        EXPECT_EQ(channel->rect.left, 0);
        EXPECT_EQ(channel->rect.top, 0);
        EXPECT_GE(twipsToPixels(channel->rect.width, 96), width);
        EXPECT_EQ(height - channelBottom, 26) << c.def.className;
        EXPECT_EQ(strip->rect.left, 0);
        // The strip browser may start higher, beneath the channel browser, but not lower, or a gap
        // would open between them. Comparing in twips keeps rounding from hiding a small gap.
        EXPECT_LE(strip->rect.top, channel->rect.top + channel->rect.height);
        EXPECT_GE(strip->rect.top + strip->rect.height, c.def.clientHeight);
        EXPECT_GE(strip->rect.width, c.def.clientWidth);
    }
}
