// The notification record: its 88-byte ANSI form, the conversion back, and the large
// window's icon step and its removal.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Bytes.h"
#include "fakes/FakeProgram.h"
#include "platform/Module1.h"
#include "platform/Text.h"
#include "platform/WinConst.h"

namespace {

using bytes::Bytes;
using bytes::hex;
using bytes::join;
using bytes::s32At;
using bytes::slice;
using bytes::text;
using platform::NOTIFYICONDATA;
using platform::NotifyIconDataA;

Bytes tipField(const NotifyIconDataA& b) { return slice(b, 24, 64); }

// The six numbers of the ANSI form, from offset 0: cbSize, hWnd, uID, uFlags,
// uCallbackMessage, hIcon.
using Numbers = std::array<std::int32_t, 6>;
Numbers numbersOf(const NotifyIconDataA& b) {
    Numbers n{};
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = s32At(b, 4 * i);
    return n;
}

Bytes times(std::size_t n, const Bytes& piece) {
    Bytes out;
    for (std::size_t i = 0; i < n; ++i) out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

// The large window's tip in its 64-character field: 31 characters, the NUL, 32 blanks.
const std::u16string kTipField =
    std::u16string(u"zu364-Solvane高清直播TV (版本 8.8.47)\0", 32) + std::u16string(32, u' ');

// The tip's bytes in code page 936 up to and including its NUL (38 bytes for 32
// characters), written out by hand; of the 32 blanks behind it 26 fit into the field.
const Bytes kTipBytes936 = join({text("zu364-Solvane"), hex("B8 DF C7 E5 D6 B1 B2 A5"),   // 高清直播
                                 text("TV ("), hex("B0 E6 B1 BE"),                          // 版本
                                 text(" 8.8.47)"), hex("00"), times(26, text(" "))});

// The program with the large window open.
struct Large : fakes::FakeProgram {
    Large() {
        start();
        platform.click("Form3", "Command1");
    }
    std::shared_ptr<fakes::WindowRecord> window() const { return platform.live("form1"); }
};

TEST(NotifyRecordAnsiForm, NumbersAreLittleEndianAtTheirOffsets) {
    NOTIFYICONDATA nid;
    nid.cbSize = 88;
    nid.hWnd = 0x04A00007;
    nid.uID = 0x001A0001;
    nid.uFlags = 7;
    nid.uCallbackMessage = 0x200;
    nid.hIcon = -2;   // negative handles keep their two's-complement bits
    const NotifyIconDataA b = platform::toAnsiForm(nid);

    const struct {
        const char* field;
        std::size_t offset;
        const char* bytes;
    } fields[] = {
        {"cbSize", 0, "58 00 00 00"},           {"hWnd", 4, "07 00 A0 04"},
        {"uID", 8, "01 00 1A 00"},              {"uFlags", 12, "07 00 00 00"},
        {"uCallbackMessage", 16, "00 02 00 00"}, {"hIcon", 20, "FE FF FF FF"},
    };
    for (const auto& f : fields) EXPECT_EQ(hex(f.bytes), slice(b, f.offset, 4)) << f.field;
}

struct TipCase {
    const char* name;
    std::u16string text;   // what is put into the 64-character field
    Bytes field;           // the 64 bytes of the ANSI form's tip
};
void PrintTo(const TipCase& c, std::ostream* os) { *os << c.name; }

class TipField : public testing::TestWithParam<TipCase> {};

TEST_P(TipField, FixedLengthRuleThenCodePage936) {
    NOTIFYICONDATA nid;
    nid.szTip = platform::fixedLength(GetParam().text, 64);
    EXPECT_EQ(GetParam().field, tipField(platform::toAnsiForm(nid)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TipField,
    testing::Values(
        // The large window's tip: its NUL arrives, the blanks behind it are cut at byte 88.
        TipCase{"TheProgramsTip", kTipField, kTipBytes936},
        // An ASCII title longer than the field: cut after 64 characters, no NUL survives.
        TipCase{"LongAsciiTitle", std::u16string(70, u'x') + u'\0', times(64, text("x"))},
        // A short text with no NUL is padded with blanks to the end.
        TipCase{"ShortNoNul", u"ab", join({text("ab"), times(62, text(" "))})},
        // 40 Chinese characters are 80 bytes: the field holds the first 32 whole.
        TipCase{"LongChineseTitle", std::u16string(40, u'高') + u'\0', times(32, hex("B8 DF"))},
        // A two-byte character that would straddle byte 64 is left out; its byte is NUL.
        TipCase{"StraddlingCharacter", std::u16string(63, u'a') + u'高', join({times(63, text("a")), hex("00")})},
        // A character code page 936 cannot write becomes '?'.
        TipCase{"NotInCodePage", std::u16string(u"\u0E01\0", 2), join({text("?"), hex("00"), times(62, text(" "))})}),
    [](const testing::TestParamInfo<TipCase>& info) { return std::string(info.param.name); });

TEST(NotifyRecordConversion, RecordComesBackUnchangedWhenTheShellLeavesTheBuffer) {
    fakes::FakePlatform shell;
    platform::Module1 module1(shell);
    NOTIFYICONDATA nid;
    nid.cbSize = 88;
    nid.hWnd = 0x00400003;
    nid.uID = 0x001A0001;
    nid.uFlags = 7;
    nid.uCallbackMessage = 512;
    nid.hIcon = 0x001A0005;
    nid.szTip = kTipField;

    EXPECT_EQ(1, module1.Shell_NotifyIconA(win::NIM_ADD, nid));
    EXPECT_EQ(88, nid.cbSize);
    EXPECT_EQ(0x00400003, nid.hWnd);
    EXPECT_EQ(0x001A0001, nid.uID);
    EXPECT_EQ(7, nid.uFlags);
    EXPECT_EQ(512, nid.uCallbackMessage);
    EXPECT_EQ(0x001A0005, nid.hIcon);
    // 38 bytes give 32 characters, the 26 blanks 26 more; the fixed-length rule fills up
    // the last 6, so the text is as it was.
    EXPECT_EQ(kTipField, nid.szTip);
}

TEST(NotifyRecordConversion, WhatTheShellWritesIntoTheBufferReachesTheRecord) {
    fakes::FakePlatform shell;
    shell.notifyResult = 0;
    shell.onNotify = [](NotifyIconDataA& b) {
        b[4] = 0x34;          // hWnd 0x1234
        b[5] = 0x12;
        b[24] = 0xB0;         // tip: 版 then NUL
        b[25] = 0xE6;
        b[26] = 0x00;
    };
    platform::Module1 module1(shell);
    NOTIFYICONDATA nid;
    nid.szTip = platform::fixedLength(u"abc", 64);

    EXPECT_EQ(0, module1.Shell_NotifyIconA(win::NIM_ADD, nid));
    EXPECT_EQ(0x1234, nid.hWnd);
    ASSERT_EQ(64u, nid.szTip.size());
    EXPECT_EQ(std::u16string(u"版\0", 2), nid.szTip.substr(0, 2));
    // 64 bytes held 62 one-byte characters after the two-byte one.
    EXPECT_EQ(std::u16string(62, u' '), nid.szTip.substr(2));
}

TEST(NotifyIconStep, FillsTheRecordInOrderAndAddsTheIcon) {
    // The record as it stood each time the load read a handle.
    struct Read {
        std::string which;
        NOTIFYICONDATA record;
    };
    std::vector<Read> reads;
    fakes::FakeProgram p;
    p.start();
    p.platform.onHandleRead = [&](const std::string& which) { reads.push_back({which, p.module1.nid}); };
    p.platform.click("Form3", "Command1");
    const auto w = p.platform.live("form1");
    ASSERT_TRUE(w);

    // Three handle reads: the window's for hWnd, then the icon's for uID and for hIcon.
    ASSERT_EQ(3u, reads.size());
    EXPECT_EQ("hWnd", reads[0].which);
    EXPECT_EQ("iconHandle", reads[1].which);
    EXPECT_EQ("iconHandle", reads[2].which);
    EXPECT_EQ(0, reads[0].record.hWnd) << "nothing is set before the window's handle";
    EXPECT_EQ(w->hWnd, reads[1].record.hWnd);
    EXPECT_EQ(0, reads[1].record.uID);
    // By the second read of the icon, hWnd, uID, uFlags and uCallbackMessage are set and
    // neither hIcon, the tip nor cbSize (which comes last).
    const NOTIFYICONDATA& mid = reads[2].record;
    EXPECT_EQ(w->hWnd, mid.hWnd);
    EXPECT_EQ(w->iconHandle, mid.uID);
    EXPECT_EQ(7, mid.uFlags);
    EXPECT_EQ(512, mid.uCallbackMessage);
    EXPECT_EQ(0, mid.hIcon);
    EXPECT_EQ(std::u16string(64, u' '), mid.szTip);
    EXPECT_EQ(0, mid.cbSize);

    ASSERT_EQ(1u, p.platform.notifyCalls.size());
    EXPECT_EQ(0, p.platform.notifyCalls[0].first) << "NIM_ADD";
    const NotifyIconDataA& b = p.platform.notifyCalls[0].second;
    EXPECT_EQ((Numbers{88, w->hWnd, w->iconHandle, 7, 512, w->iconHandle}), numbersOf(b));
    EXPECT_EQ(kTipBytes936, tipField(b));

    // The record keeps the values of this load.
    EXPECT_EQ(88, p.module1.nid.cbSize);
    EXPECT_EQ(kTipField, p.module1.nid.szTip);
}

TEST(NotifyIconStep, TipIsBuiltFromTheTitleAndTheVersionNumbers) {
    const struct {
        const char* title;
        int major, minor, revision;
        std::u16string tip;   // up to its NUL
    } cases[] = {
        {"zu364-Solvane高清直播TV ", 8, 8, 47, u"zu364-Solvane高清直播TV (版本 8.8.47)"},
        {"T ", 10, 0, 7, u"T (版本 10.0.7)"},
        {"", 0, 0, 0, u"(版本 0.0.0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        fakes::FakeProgram p;
        p.platform.app.title = c.title;
        p.platform.app.major = c.major;
        p.platform.app.minor = c.minor;
        p.platform.app.revision = c.revision;
        p.start();
        p.platform.click("Form3", "Command1");
        const std::u16string expected = c.tip + u'\0' + std::u16string(63 - c.tip.size(), u' ');
        EXPECT_EQ(expected, p.module1.nid.szTip);
    }
}

TEST(NotifyIconStep, ARefusedIconIsNotAnError) {
    fakes::FakeProgram p;
    p.platform.notifyResult = 0;
    p.start();
    p.platform.click("Form3", "Command1");
    EXPECT_TRUE(p.platform.messages.empty());
    ASSERT_TRUE(p.platform.live("form1"));
    EXPECT_TRUE(p.platform.live("form1")->shown);
    EXPECT_EQ(p.platform.notifyCalls.size(), 1u) << "no second try";
}

TEST(NotifyIconRemoval, DeletesTheIconOfTheSameWindowAndId) {
    const struct {
        const char* how;
        int answer;   // to the layout switch's question; 0: the close box
    } cases[] = {{"the layout switch", win::IDYES}, {"the close box", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Large p;
        const auto w = p.window();
        p.platform.order.clear();
        if (c.answer) {
            p.platform.answers = {c.answer};
            p.platform.click("form1", "qiehuan");
        } else {
            p.platform.closeBox("form1");
        }
        ASSERT_EQ(2u, p.platform.notifyCalls.size());
        EXPECT_EQ(2, p.platform.notifyCalls[1].first) << "NIM_DELETE";
        // A record of its own: the size, the window and the icon id, nothing else.
        const NotifyIconDataA& del = p.platform.notifyCalls[1].second;
        EXPECT_EQ((Numbers{88, w->hWnd, w->iconHandle, 0, 0, 0}), numbersOf(del));
        // While the window still exists.
        const auto gone = std::find(p.platform.order.begin(), p.platform.order.end(), "destroy form1");
        EXPECT_LT(std::find(p.platform.order.begin(), p.platform.order.end(), "notify 2"), gone);
        // Module1's record is left as the load wrote it.
        EXPECT_EQ(kTipField, p.module1.nid.szTip);
        EXPECT_EQ(7, p.module1.nid.uFlags);
        EXPECT_EQ(88, p.module1.nid.cbSize);
    }
}

}  // namespace
