// The notification record: its 88-byte ANSI form, the conversion back, and the large
// window's icon step and its removal.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Module1.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "platform/WinConst.h"
#include "tvwindow/NotifyIcon.h"

namespace {

using platform::NOTIFYICONDATA;
using platform::NotifyIconDataA;

// A platform that only records what reaches the shell routine.
class ShellRecorder final : public platform::Platform {
public:
    struct Call {
        std::int32_t message;
        NotifyIconDataA bytes;
    };
    std::vector<Call> calls;
    std::int32_t result = 1;
    // Runs inside the call, on the buffer the shell was handed.
    std::function<void(NotifyIconDataA&)> shell;

    std::int32_t Shell_NotifyIconA(std::int32_t message, NotifyIconDataA& data) override {
        calls.push_back({message, data});
        if (shell) shell(data);
        return result;
    }

    int MsgBox(const std::string&, int, const std::optional<std::string>&) override { return 1; }
    long Shell(const platform::Command&, int) override { return 0; }
    std::string Dir(const std::string&, int) override { return {}; }
    const platform::AppInfo& App() const override { return app_; }
    std::unique_ptr<platform::LiveWindow> createWindow(const platform::FormDefinition&,
                                                       platform::WindowEvents&) override {
        return nullptr;
    }
    std::int32_t SetWindowPos(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                              std::int32_t, std::int32_t, std::int32_t) override {
        return 1;
    }
    void quit() override {}
    void End() override {}

private:
    platform::AppInfo app_ = platform::builtInAppInfo();
};

// A window that only has handles; it notes each handle read and what the record held then.
class HandleWindow final : public platform::LiveWindow {
public:
    HandleWindow(platform::Module1& module1, std::int32_t hwnd, std::int32_t icon)
        : module1_(module1), hwnd_(hwnd), icon_(icon) {}

    struct Read {
        std::string what;
        NOTIFYICONDATA record;   // the record as it stood when the handle was read
    };
    std::vector<Read> reads;

    std::int32_t hWnd() override {
        reads.push_back({"hWnd", module1_.nid});
        return hwnd_;
    }
    std::int32_t iconHandle() override {
        reads.push_back({"iconHandle", module1_.nid});
        return icon_;
    }

    void show() override {}
    bool isVisible() const override { return false; }
    std::string menuCaption(const std::string&) const override { return {}; }
    void setMenuCaption(const std::string&, const std::string&) override {}
    platform::WebBrowser& browser(const std::string&) override { throw std::logic_error("none"); }
    platform::Inet& inet(const std::string&) override { throw std::logic_error("none"); }

private:
    platform::Module1& module1_;
    std::int32_t hwnd_, icon_;
};

std::int32_t int32At(const NotifyIconDataA& b, std::size_t at) {
    return static_cast<std::int32_t>(std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 |
                                     std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24);
}

std::vector<std::uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<std::uint8_t> v;
    for (int b : list) v.push_back(static_cast<std::uint8_t>(b));
    return v;
}

std::vector<std::uint8_t> tipField(const NotifyIconDataA& b) {
    return {b.begin() + 24, b.end()};
}

const std::u16string kTip = u"zu364-Solvane高清直播TV (版本 8.8.47)";

// The tip's bytes in code page 936 up to and including its NUL, written out by hand.
const std::vector<std::uint8_t> kTipBytes936 = bytes({
    'z', 'u', '3', '6', '4', '-', 'S', 'o', 'l', 'v', 'a', 'n', 'e',
    0xB8, 0xDF, 0xC7, 0xE5, 0xD6, 0xB1, 0xB2, 0xA5,   // 高清直播
    'T', 'V', ' ', '(',
    0xB0, 0xE6, 0xB1, 0xBE,                           // 版本
    ' ', '8', '.', '8', '.', '4', '7', ')', 0x00});

TEST(NotifyRecordAnsiForm, NumbersAreLittleEndianAtTheirOffsets) {
    NOTIFYICONDATA nid;
    nid.cbSize = 88;
    nid.hWnd = 0x04A00007;
    nid.uID = 0x001A0001;
    nid.uFlags = 7;
    nid.uCallbackMessage = 0x200;
    nid.hIcon = -2;   // negative handles keep their two's-complement bits
    const NotifyIconDataA b = platform::toAnsiForm(nid);

    EXPECT_EQ(bytes({88, 0, 0, 0}), std::vector<std::uint8_t>(b.begin(), b.begin() + 4));
    EXPECT_EQ(bytes({0x07, 0x00, 0xA0, 0x04}), std::vector<std::uint8_t>(b.begin() + 4, b.begin() + 8));
    EXPECT_EQ(bytes({0x01, 0x00, 0x1A, 0x00}), std::vector<std::uint8_t>(b.begin() + 8, b.begin() + 12));
    EXPECT_EQ(bytes({7, 0, 0, 0}), std::vector<std::uint8_t>(b.begin() + 12, b.begin() + 16));
    EXPECT_EQ(bytes({0x00, 0x02, 0, 0}), std::vector<std::uint8_t>(b.begin() + 16, b.begin() + 20));
    EXPECT_EQ(bytes({0xFE, 0xFF, 0xFF, 0xFF}), std::vector<std::uint8_t>(b.begin() + 20, b.begin() + 24));
}

TEST(NotifyRecordAnsiForm, TipInCodePage936ThenBlanksCutAtByte88) {
    NOTIFYICONDATA nid;
    nid.szTip = platform::fixedLength(kTip + u'\0', 64);
    const std::vector<std::uint8_t> tip = tipField(platform::toAnsiForm(nid));

    ASSERT_EQ(64u, tip.size());
    ASSERT_EQ(38u, kTipBytes936.size());
    EXPECT_EQ(kTipBytes936, std::vector<std::uint8_t>(tip.begin(), tip.begin() + 38));
    // 32 characters and 38 bytes up to the NUL; of the 32 blanks behind it 26 fit.
    EXPECT_EQ(std::vector<std::uint8_t>(26, ' '), std::vector<std::uint8_t>(tip.begin() + 38, tip.end()));
}

struct TipCase {
    const char* name;
    std::u16string text;            // what is put into the 64-character field
    std::vector<std::uint8_t> head; // the field's first bytes
    std::size_t headRepeat;         // ...repeated this often
    std::vector<std::uint8_t> tail; // then these, up to byte 64
};

class TipField : public testing::TestWithParam<TipCase> {};

TEST_P(TipField, FixedLengthRuleThenCodePage936) {
    const TipCase& c = GetParam();
    NOTIFYICONDATA nid;
    nid.szTip = platform::fixedLength(c.text, 64);
    std::vector<std::uint8_t> expected;
    for (std::size_t i = 0; i < c.headRepeat; ++i) expected.insert(expected.end(), c.head.begin(), c.head.end());
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    ASSERT_EQ(64u, expected.size()) << "case table";
    EXPECT_EQ(expected, tipField(platform::toAnsiForm(nid)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TipField,
    testing::Values(
        // An ASCII title longer than the field: cut after 64 characters, no NUL survives.
        TipCase{"LongAsciiTitle", std::u16string(70, u'x') + u'\0', {'x'}, 64, {}},
        // A short text with no NUL is padded with blanks to the end.
        TipCase{"ShortNoNul", u"ab", {'a', 'b'}, 1, std::vector<std::uint8_t>(62, ' ')},
        // 40 Chinese characters are 80 bytes: the field holds the first 32 whole.
        TipCase{"LongChineseTitle", std::u16string(40, u'高') + u'\0', {0xB8, 0xDF}, 32, {}},
        // A two-byte character that would straddle byte 64 is left out; its byte is NUL.
        TipCase{"StraddlingCharacter", std::u16string(63, u'a') + u'高', {'a'}, 63, {0x00}},
        // A character code page 936 cannot write becomes '?'.
        TipCase{"NotInCodePage", std::u16string(u"\u0E01\0", 2), {'?', 0x00}, 1, std::vector<std::uint8_t>(62, ' ')}),
    [](const testing::TestParamInfo<TipCase>& info) { return std::string(info.param.name); });

TEST(NotifyRecordConversion, RecordComesBackUnchangedWhenTheShellLeavesTheBuffer) {
    ShellRecorder shell;
    platform::Module1 module1(shell);
    NOTIFYICONDATA nid;
    nid.cbSize = 88;
    nid.hWnd = 0x00400003;
    nid.uID = 0x001A0001;
    nid.uFlags = 7;
    nid.uCallbackMessage = 512;
    nid.hIcon = 0x001A0001;
    nid.szTip = platform::fixedLength(kTip + u'\0', 64);
    const NOTIFYICONDATA before = nid;

    EXPECT_EQ(1, module1.Shell_NotifyIconA(win::NIM_ADD, nid));
    EXPECT_EQ(before.cbSize, nid.cbSize);
    EXPECT_EQ(before.hWnd, nid.hWnd);
    EXPECT_EQ(before.uID, nid.uID);
    EXPECT_EQ(before.uFlags, nid.uFlags);
    EXPECT_EQ(before.uCallbackMessage, nid.uCallbackMessage);
    EXPECT_EQ(before.hIcon, nid.hIcon);
    // 38 bytes give 32 characters, the 26 blanks 26 more; the fixed-length rule fills up
    // the last 6, so the text is as it was.
    EXPECT_EQ(before.szTip, nid.szTip);
}

TEST(NotifyRecordConversion, WhatTheShellWritesIntoTheBufferReachesTheRecord) {
    ShellRecorder shell;
    shell.result = 0;
    shell.shell = [](NotifyIconDataA& b) {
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
    ShellRecorder shell;
    platform::Module1 module1(shell);
    HandleWindow window(module1, 0x00A00005, 0x001A0003);
    const platform::AppInfo app = platform::builtInAppInfo();

    tvwindow::addNotifyIcon(module1, window, app);

    // Steps 1, 2 and 5 read the handles: the window's first, then the icon's twice.
    ASSERT_EQ(3u, window.reads.size());
    EXPECT_EQ("hWnd", window.reads[0].what);
    EXPECT_EQ("iconHandle", window.reads[1].what);
    EXPECT_EQ("iconHandle", window.reads[2].what);
    // By the second read of the icon, hWnd, uID, uFlags and uCallbackMessage are set and
    // neither hIcon nor cbSize (which comes last).
    const NOTIFYICONDATA& mid = window.reads[2].record;
    EXPECT_EQ(0x00A00005, mid.hWnd);
    EXPECT_EQ(0x001A0003, mid.uID);
    EXPECT_EQ(7, mid.uFlags);
    EXPECT_EQ(512, mid.uCallbackMessage);
    EXPECT_EQ(0, mid.hIcon);
    EXPECT_EQ(0, mid.cbSize);
    EXPECT_EQ(0, window.reads[1].record.uID);

    ASSERT_EQ(1u, shell.calls.size());
    EXPECT_EQ(win::NIM_ADD, shell.calls[0].message);
    const NotifyIconDataA& b = shell.calls[0].bytes;
    EXPECT_EQ(88, int32At(b, 0));
    EXPECT_EQ(0x00A00005, int32At(b, 4));
    EXPECT_EQ(0x001A0003, int32At(b, 8));
    EXPECT_EQ(7, int32At(b, 12));
    EXPECT_EQ(512, int32At(b, 16));
    EXPECT_EQ(0x001A0003, int32At(b, 20));
    const std::vector<std::uint8_t> tip = tipField(b);
    EXPECT_EQ(kTipBytes936, std::vector<std::uint8_t>(tip.begin(), tip.begin() + 38));
    EXPECT_EQ(std::vector<std::uint8_t>(26, ' '), std::vector<std::uint8_t>(tip.begin() + 38, tip.end()));

    // The record keeps the values of this load.
    EXPECT_EQ(88, module1.nid.cbSize);
    EXPECT_EQ(platform::fixedLength(kTip + u'\0', 64), module1.nid.szTip);
}

TEST(NotifyIconStep, TipIsBuiltFromTheTitleAndTheVersionNumbers) {
    ShellRecorder shell;
    platform::Module1 module1(shell);
    HandleWindow window(module1, 1, 2);
    platform::AppInfo app;
    app.title = "T ";
    app.major = 10;
    app.minor = 0;
    app.revision = 7;

    tvwindow::addNotifyIcon(module1, window, app);

    EXPECT_EQ(platform::fixedLength(std::u16string(u"T (版本 10.0.7)\0", 14), 64), module1.nid.szTip);
}

TEST(NotifyIconStep, ARefusedIconIsNotAnError) {
    ShellRecorder shell;
    shell.result = 0;
    platform::Module1 module1(shell);
    HandleWindow window(module1, 1, 2);
    EXPECT_NO_THROW(tvwindow::addNotifyIcon(module1, window, platform::builtInAppInfo()));
    EXPECT_EQ(1u, shell.calls.size());
}

TEST(NotifyIconRemoval, DeletesTheIconOfTheSameWindowAndId) {
    ShellRecorder shell;
    platform::Module1 module1(shell);
    HandleWindow window(module1, 0x00C00009, 0x001A0005);
    tvwindow::addNotifyIcon(module1, window, platform::builtInAppInfo());
    const NOTIFYICONDATA added = module1.nid;

    tvwindow::removeNotifyIcon(module1, window);

    ASSERT_EQ(2u, shell.calls.size());
    const auto& del = shell.calls[1];
    EXPECT_EQ(win::NIM_DELETE, del.message);
    EXPECT_EQ(88, int32At(del.bytes, 0));
    EXPECT_EQ(int32At(shell.calls[0].bytes, 4), int32At(del.bytes, 4));
    EXPECT_EQ(int32At(shell.calls[0].bytes, 8), int32At(del.bytes, 8));
    // Module1's record is left as the load wrote it.
    EXPECT_EQ(added.szTip, module1.nid.szTip);
    EXPECT_EQ(added.uFlags, module1.nid.uFlags);
    EXPECT_EQ(added.cbSize, module1.nid.cbSize);
}

}  // namespace
