// The media player's stream form and the large window's two stored blocks.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "Bytes.h"
#include "platform/Errors.h"
#include "platform/Hosts.h"
#include "platform/PlayerState.h"
#include "platform/Text.h"
#include "tvwindow/PlayerBlocks.h"
#include "tvwindow/form1.h"

namespace {

using bytes::Bytes;
using bytes::hex;
using bytes::join;
using bytes::le32;
using platform::PlayerState;

// VT_BSTR of an ASCII text: type code, byte count with the NUL, UTF-16LE, NUL.
Bytes bstr(const std::string& ascii) {
    // The count covers the text in UTF-16 bytes plus two for the NUL: an empty text gives 2, as in
    // rows 5 and 10, and 31 characters give 64 (0x40).
    Bytes out = join({hex("08 00"), le32(static_cast<std::uint32_t>(ascii.size() * 2 + 2))});
    // Each character becomes its own byte followed by a zero high byte, which is right UTF-16LE
    // for ASCII only; a Chinese character passed here would come out as several wrong code units.
    for (char c : ascii) out.insert(out.end(), {static_cast<std::uint8_t>(c), 0});
    return join({out, hex("00 00")});
}

// The stored block written out by hand, row by row.
Bytes expectedBlock(const std::string& url, std::uint32_t cx, std::uint32_t cy) {
    // Only the URL and the extent vary; the other rows are fixed, so a block is 164 bytes plus two
    // for each URL character. With 31 characters that is 226, with 24 it is 212.
    return join({
        hex("00 03 00 00"),                     // version 0x300
        bstr(url),                              // 1 URL
        hex("05 00 00 00 00 00 00 00 F0 3F"),   // 2 rate 1.0
        hex("03 00 00 00 00 00"),               // 3 balance 0
        hex("05 00 00 00 00 00 00 00 00 00"),   // 4 currentPosition 0.0
        hex("08 00 02 00 00 00 00 00"),         // 5 defaultFrame ""
        hex("03 00 01 00 00 00"),               // 6 playCount 1
        hex("0B 00 FF FF"),                     // 7 autoStart true
        hex("03 00 00 00 00 00"),               // 8 currentMarker 0
        hex("0B 00 FF FF"),                     // 9 invokeURLs true
        hex("08 00 02 00 00 00 00 00"),         // 10 baseURL ""
        hex("03 00 32 00 00 00"),               // 11 volume 50
        hex("0B 00 00 00"),                     // 12 mute false
        hex("08 00 0A 00 00 00 66 00 75 00 6C 00 6C 00 00 00"),   // 13 uiMode "full"
        hex("0B 00 00 00"),                     // 14 stretchToFit false
        hex("0B 00 00 00"),                     // 15 windowlessVideo false
        hex("0B 00 FF FF"),                     // 16 enabled true
        hex("0B 00 FF FF"),                     // 17 enableContextMenu true
        hex("0B 00 00 00"),                     // 18 fullScreen false
        hex("08 00 02 00 00 00 00 00"),         // 19 SAMIStyle ""
        hex("08 00 02 00 00 00 00 00"),         // 20 SAMILang ""
        hex("08 00 02 00 00 00 00 00"),         // 21 SAMIFilename ""
        hex("08 00 02 00 00 00 00 00"),         // 22 captioningID ""
        hex("0B 00 00 00"),                     // 23 enableErrorDialogs false
        le32(cx), le32(cy),                     // extent, HIMETRIC
    });
}

// A host name as long as the service's own (13 characters) gives the blocks their
// stored lengths.
const std::string kHost13 = "tv.solvane.cn";

// Returns a pointer into the stored definition's own list, or null when no control has the name,
// so callers must check it before use.
const platform::ControlDef* largeWindowControl(const std::string& name) {
    for (const auto& c : form1::stored().controls)
        if (c.name == name) return &c;
    return nullptr;
}

// Player 1 names the audio file with "http://", player 2 without a scheme; the extent is
// the control's size in HIMETRIC.
const struct PlayerCase {
    const char* control;
    // Held as a function so that each test chooses the host; the table itself contains no finished
    // state.
    platform::PlayerState (*state)(const std::string& webHost);
    const char* scheme;
    // A twip is 1/1440 inch and a HIMETRIC unit 1/2540 inch, so width 735 gives 735 * 2540 / 1440
    // = 1296.46, stored as 1296, and 255 gives 449.79, stored as 450: rounded to nearest, not cut.
    platform::Rect rect;          // twips
    std::uint32_t cx, cy;         // HIMETRIC
    std::size_t size;             // with the 13-character host
    // These literal bytes do not pass through bstr() or le32(), so a mistake in those helpers
    // cannot hide the same mistake in the block.
    const char* urlCount;         // the URL's type code and byte count with that host
    const char* extent;           // the last 8 bytes
} kPlayers[] = {
    {"WindowsMediaPlayer1", tvwindow::player1State, "http://", {1560, 1320, 735, 375}, 1296, 661, 226,
     "08 00 40 00 00 00", "10 05 00 00 95 02 00 00"},   // 31 characters and the NUL
    {"WindowsMediaPlayer2", tvwindow::player2State, "", {2400, 9480, 255, 30}, 450, 53, 212,
     "08 00 32 00 00 00", "C2 01 00 00 35 00 00 00"},   // 24 characters and the NUL
};

TEST(PlayerBlocks, ByteForByte) {
    for (const auto& c : kPlayers) {
        SCOPED_TRACE(c.control);
        const PlayerState state = c.state(kHost13);
        // The state is built first and serialised afterwards, so the checks below can tell a wrong
        // field from a wrong encoding of it.
        const Bytes block = state.serialise();
        EXPECT_EQ(c.size, block.size());
        EXPECT_EQ(expectedBlock(c.scheme + kHost13 + "/tv/mp3.mp3", c.cx, c.cy), block);
        // The URL row starts right after the four version bytes; its first six bytes are the type
        // code and the byte count, 0x40 for player 1 and 0x32 for player 2.
        EXPECT_EQ(hex(c.urlCount), bytes::slice(block, 4, 6));
        EXPECT_EQ(hex(c.extent), bytes::slice(block, block.size() - 8, 8));
        EXPECT_EQ(c.cx, state.extentWidth);
        EXPECT_EQ(c.cy, state.extentHeight);
    }
}

// The same blocks are looked up in the window's definition, with the host the program is built
// with. The size and the URL's byte count from the table are not compared here, because they hold
// only for a host of 13 characters.
TEST(PlayerBlocks, TheLargeWindowsDefinitionHoldsThemForTheBuiltInHost) {
    const std::string host = hosts::kWebHost;
    for (const auto& c : kPlayers) {
        SCOPED_TRACE(c.control);
        const platform::ControlDef* player = largeWindowControl(c.control);
        // ASSERT leaves the test on a null pointer, which the following checks would otherwise
        // dereference; the remaining player is then not looked at.
        ASSERT_TRUE(player);
        EXPECT_EQ(player->kind, platform::ControlKind::MediaPlayer);
        EXPECT_EQ(std::make_tuple(player->rect.left, player->rect.top, player->rect.width, player->rect.height),
                  std::make_tuple(c.rect.left, c.rect.top, c.rect.width, c.rect.height));
        EXPECT_EQ(expectedBlock(c.scheme + host + "/tv/mp3.mp3", c.cx, c.cy), player->state);
    }
}

// A state far from the stored blocks: all nine truth values are the opposite of those in
// expectedBlock(), and numbers sit at or near their limits. A field that parse() or serialise()
// skipped or mixed up would show in the round trip.
PlayerState unusual() {
    PlayerState s;
    // Chinese characters need both bytes of a UTF-16 unit, so a conversion that kept just the low
    // byte would fail here.
    s.URL = u"http://主机:8080/音乐 1.mp3?a=b";
    // A quarter, like the 12.5 below, is exact in binary, so comparing the doubles with == after
    // the round trip is sound.
    s.rate = -0.25;
    s.balance = -100;
    s.currentPosition = 12.5;
    s.defaultFrame = u"_top";
    s.playCount = 0x7FFFFFFF;
    s.autoStart = false;
    s.currentMarker = -1;
    s.invokeURLs = false;
    s.baseURL = u"http://b/";
    s.volume = 0;
    s.mute = true;
    // An empty text still has to be stored with its NUL, as a byte count of 2.
    s.uiMode = u"";
    s.stretchToFit = true;
    s.windowlessVideo = true;
    s.enabled = false;
    s.enableContextMenu = false;
    s.fullScreen = true;
    s.SAMIStyle = u"s";
    s.SAMILang = u"zh";
    s.SAMIFilename = u"c:\\x.smi";
    s.captioningID = u"cap";
    s.enableErrorDialogs = true;
    // All bits set, to show that the extent is carried as a full unsigned 32-bit number; the zero
    // height tries the other end.
    s.extentWidth = 0xFFFFFFFF;
    s.extentHeight = 0;
    return s;
}

struct RoundTripCase {
    const char* name;
    PlayerState state;
};
// GoogleTest finds this by the argument's type and prints the short name where it would otherwise
// dump the object's bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, ParseOfSerialiseIsTheSameState) {
    const PlayerState& s = GetParam().state;
    // This proves no more than operator== compares; the equality test below shows that each field
    // takes part.
    EXPECT_TRUE(PlayerState::parse(s.serialise()) == s);
}

// The last argument turns a case's name into the test's name, so names must be unique and made of
// letters, digits or underscores. Player 2 gets a host with a port here, which makes the URL a
// different length from the one in the byte comparison.
INSTANTIATE_TEST_SUITE_P(States, RoundTrip,
                         testing::Values(RoundTripCase{"Defaults", PlayerState{}},
                                         RoundTripCase{"Player1", tvwindow::player1State(kHost13)},
                                         RoundTripCase{"Player2", tvwindow::player2State("127.0.0.1:18364")},
                                         RoundTripCase{"EveryFieldUnusual", unusual()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerStateEquality, EveryFieldCounts) {
    // Each change of one field makes a different state, so the round trip above looks at
    // all of them.
    const PlayerState base;
    // One copy for each of the 23 rows and one each for the extent's width and height. Index i
    // changes row i + 1 up to index 22; 23 and 24 are the extent.
    std::vector<PlayerState> changed(25, base);
    changed[0].URL = u"x"; changed[1].rate = 2; changed[2].balance = 1;
    changed[3].currentPosition = 1; changed[4].defaultFrame = u"x"; changed[5].playCount = 2;
    changed[6].autoStart = false; changed[7].currentMarker = 1; changed[8].invokeURLs = false;
    changed[9].baseURL = u"x"; changed[10].volume = 1; changed[11].mute = true;
    changed[12].uiMode = u"none"; changed[13].stretchToFit = true; changed[14].windowlessVideo = true;
    changed[15].enabled = false; changed[16].enableContextMenu = false; changed[17].fullScreen = true;
    changed[18].SAMIStyle = u"x"; changed[19].SAMILang = u"x"; changed[20].SAMIFilename = u"x";
    changed[21].captioningID = u"x"; changed[22].enableErrorDialogs = true;
    changed[23].extentWidth = 1; changed[24].extentHeight = 1;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        EXPECT_FALSE(changed[i] == base) << "field " << i + 1;
        // A field left out by both serialise() and parse() would come back with its default and
        // equal the base, which the plain comparison above cannot notice.
        EXPECT_FALSE(PlayerState::parse(changed[i].serialise()) == base) << "field " << i + 1;
    }
}

struct BrokenCase {
    const char* name;
    Bytes block;
    const char* message;   // a part of the error's text
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Takes the block by value, so the shared kBlock stays untouched. It overwrites without growing:
// at plus the length of with must not pass the end of the block.
Bytes patched(Bytes b, std::size_t at, const Bytes& with) {
    std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
}

// Keeps the first n bytes. A larger n would append zeros instead of cutting, so callers pass at
// most the block's size.
Bytes cut(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

// Player 1's block with the 13-character host: row 1 at 4 (70 bytes), row 2 at 78, ...
const Bytes kBlock = expectedBlock("http://" + kHost13 + "/tv/mp3.mp3", 1296, 661);
// Adds the version and rows 1 to 6, giving 114. The 70 is the URL row with its 64 bytes of text,
// so the constant holds only for a 31-character URL.
constexpr std::size_t kRow7 = 4 + 70 + 10 + 6 + 10 + 8 + 6;   // autoStart

class BrokenBlock : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenBlock, IsRejectedWithAClearError) {
    const BrokenCase& c = GetParam();
    // A try block and not EXPECT_THROW, because the error's number and text are examined as well.
    // Another exception type would pass this handler and be reported by GoogleTest as a failure.
    try {
        PlayerState::parse(c.block);
        FAIL() << "accepted";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(platform::kErrInvalidFormat, e.number());
        // The first text is common to all cases; the second is the case's own and names the row or
        // offset, so a block rejected for the wrong reason still fails.
        EXPECT_NE(std::string::npos, std::string(e.what()).find("媒体播放器的存储数据无效")) << e.what();
        EXPECT_NE(std::string::npos, std::string(e.what()).find(c.message)) << e.what();
    }
}

// Offsets into kBlock: 4 is the URL's type code, 6 its byte count, 10 its text and 72 its closing
// NUL. Cutting at 40 leaves 30 of the 64 text bytes. The huge count 0xFFFFFFFE is even, so it gets
// past the odd-count check and has to be caught against the bytes left. The extent begins at 218,
// and 225 is one byte short of the whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenBlock,
    testing::Values(
        BrokenCase{"WrongVersion", patched(kBlock, 0, hex("00 02 00 00")), "版本号为 0x200，应为 0x300"},
        BrokenCase{"BigEndianVersion", patched(kBlock, 0, hex("00 00 03 00")), "版本号为 0x30000"},
        BrokenCase{"WrongTypeCode", patched(kBlock, kRow7, hex("03 00")),
                   "第 7 项 autoStart 的类型代码为 3，应为 11 (VT_BOOL)"},
        BrokenCase{"UrlNotText", patched(kBlock, 4, hex("03 00")), "第 1 项 URL 的类型代码为 3，应为 8 (VT_BSTR)"},
        BrokenCase{"BoolNeitherTrueNorFalse", patched(kBlock, kRow7 + 2, hex("01 00")),
                   "第 7 项 autoStart 的真值为 1"},
        BrokenCase{"OddByteCount", patched(kBlock, 6, hex("3F 00 00 00")), "第 1 项 URL 的字节数 63 无效"},
        BrokenCase{"ZeroByteCount", patched(kBlock, 6, hex("00 00 00 00")), "第 1 项 URL 的字节数 0 无效"},
        BrokenCase{"TextWithoutNul", patched(kBlock, 72, hex("41 00")), "第 1 项 URL 的文本不以 NUL 结尾"},
        BrokenCase{"HugeByteCount", patched(kBlock, 6, hex("FE FF FF FF")), "第 1 项 URL 的文本应有"},
        BrokenCase{"Empty", Bytes{}, "数据在第 0 字节处中断，读版本号 时还缺 4 字节"},
        BrokenCase{"CutInVersion", cut(kBlock, 3), "读版本号 时"},
        BrokenCase{"CutInTypeCode", cut(kBlock, kRow7 + 1), "读第 7 项 autoStart 时还缺 1 字节"},
        BrokenCase{"CutInText", cut(kBlock, 40), "第 1 项 URL 的文本应有 64 字节"},
        BrokenCase{"CutBeforeExtent", cut(kBlock, 218), "读第 24 项 extent 时还缺 4 字节"},
        BrokenCase{"CutInExtent", cut(kBlock, 225), "读第 24 项 extent 时还缺 1 字节"},
        BrokenCase{"TrailingBytes", join({kBlock, hex("00")}), "控件尺寸之后还多出 1 字节"},
        BrokenCase{"TwoBlocks", join({kBlock, kBlock}), "多出 226 字节"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// Tries every length from 0 to 225, so the parser must notice the end of data inside each row and
// between rows, beyond the chosen cuts above.
TEST(BrokenBlockRows, EveryShorterBlockIsRejected) {
    for (std::size_t n = 0; n < kBlock.size(); ++n)
        EXPECT_THROW(PlayerState::parse(cut(kBlock, n)), platform::RuntimeError) << n << " bytes";
    // The uncut block must pass; otherwise the rejections above could come from something other
    // than the missing bytes.
    EXPECT_NO_THROW(PlayerState::parse(kBlock));
}

}  // namespace
