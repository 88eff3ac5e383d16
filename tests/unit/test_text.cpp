// UTF-8/UTF-16, the fixed-length rule and code page 936.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/CodePage.h"
#include "platform/Text.h"

namespace {

// A case's name in the test's name.
const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

// One text in both encodings; the test converts it in each direction, so a case must be well
// formed on both sides.
struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, BothWays) {
    EXPECT_EQ(GetParam().utf16, platform::utf8ToUtf16(GetParam().utf8));
    EXPECT_EQ(GetParam().utf8, platform::utf16ToUtf8(GetParam().utf16));
}

// The NUL case gives its length explicitly, since a string built from the bare literal would end
// at the NUL. In the last case four UTF-8 bytes stand for U+1F4FA, which UTF-16 holds as the pair
// D83D DCFA.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8,
                         testing::Values(Utf8Case{"Empty", "", u""}, Utf8Case{"Ascii", "http://h/tv", u"http://h/tv"},
                                         Utf8Case{"Chinese", "高清直播", u"高清直播"},
                                         Utf8Case{"TwoAndThreeBytes", "é①", u"é①"},
                                         Utf8Case{"Nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                                         Utf8Case{"SurrogatePair", "\xF0\x9F\x93\xBA", u"\U0001F4FA"}),
                         kCaseName);

// Malformed input does not throw; the valid characters around it are kept.
TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(u"a\uFFFDb", platform::utf8ToUtf16("a\xFF" "b"));
    EXPECT_EQ(u"\uFFFD", platform::utf8ToUtf16("\xE9"));               // cut off
    // Each of the two bytes gets its own replacement character; decoding the pair as "/" would
    // accept a forbidden longer spelling.
    EXPECT_EQ(u"\uFFFD\uFFFD", platform::utf8ToUtf16("\xC0\xAF"));      // overlong
    // Half of a surrogate pair has no UTF-8 form, so the result is U+FFFD, whose three bytes are
    // EF BF BD.
    EXPECT_EQ("\xEF\xBF\xBD", platform::utf16ToUtf8(std::u16string(1, char16_t(0xD800))));
}

struct FixedCase {
    const char* name;
    std::u16string text;
    std::size_t length;
    std::u16string expected;
};
void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

class FixedLength : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedLength, PadsWithBlanksOrCuts) {
    EXPECT_EQ(GetParam().expected, platform::fixedLength(GetParam().text, GetParam().length));
}

// The length counts UTF-16 units: "ab" at 4 gains two blanks and "abcdef" at 4 loses "ef". A NUL
// counts as text and does not end it, so "a" and NUL at 3 gain one blank after the NUL.
INSTANTIATE_TEST_SUITE_P(Cases, FixedLength,
                         testing::Values(FixedCase{"Empty", u"", 3, u"   "}, FixedCase{"Shorter", u"ab", 4, u"ab  "},
                                         FixedCase{"Exact", u"abcd", 4, u"abcd"},
                                         FixedCase{"Longer", u"abcdef", 4, u"abcd"},
                                         FixedCase{"NulIsACharacter", std::u16string(u"a\0", 2), 3,
                                                   std::u16string(u"a\0 ", 3)}),
                         kCaseName);

struct Cp936Case {
    const char* name;
    std::u16string text;
    std::string bytes;
};
void PrintTo(const Cp936Case& c, std::ostream* os) { *os << c.name; }

class CodePage936 : public testing::TestWithParam<Cp936Case> {};

TEST_P(CodePage936, BothWays) {
    EXPECT_EQ(GetParam().bytes, platform::toCodePage936(GetParam().text));
    EXPECT_EQ(GetParam().text, platform::fromCodePage936(GetParam().bytes));
}

// ASCII takes one byte and a Chinese or full-width character two, so the last case turns three
// characters into four bytes, B0 E6 00 20, with the NUL kept in the middle.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodePage936,
    testing::Values(Cp936Case{"Empty", u"", ""}, Cp936Case{"Ascii", u"TV 8.8.47", "TV 8.8.47"},
                    Cp936Case{"Chinese", u"高清直播", "\xB8\xDF\xC7\xE5\xD6\xB1\xB2\xA5"},
                    Cp936Case{"FullWidth", u"（满）：", "\xA3\xA8\xC2\xFA\xA3\xA9\xA3\xBA"},
                    Cp936Case{"Nul", std::u16string(u"版\0 ", 3), std::string("\xB0\xE6\0 ", 4)}),
    kCaseName);

TEST(CodePage936, WhatTheCodePageLacksBecomesAQuestionMark) {
    EXPECT_EQ("a?b", platform::toCodePage936(u"a\u0E01b"));
    EXPECT_EQ("?", platform::toCodePage936(u"\U0001F4FA"));   // a surrogate pair is one character
    // An unpaired high surrogate is replaced alone; the "x" after it must not be swallowed as its
    // second half.
    EXPECT_EQ("?x", platform::toCodePage936(std::u16string{char16_t(0xD800), u'x'}));
}

TEST(CodePage936, BrokenBytesBecomeQuestionMarks) {
    EXPECT_EQ(u"a?", platform::fromCodePage936("a\xB8"));      // lead byte at the end
    // FF is no lead byte, so it is replaced by itself and the "a" survives. The split literal
    // again keeps "a" out of the escape.
    EXPECT_EQ(u"?a", platform::fromCodePage936("\xFF" "a"));
}

// Lead bytes run from 0x81 to 0xFE; the table tests both ends and the neighbours just outside,
// 0x80 and 0xFF.
TEST(CodePage936, LeadBytes) {
    const struct {
        unsigned char byte;
        bool lead;
    } cases[] = {{0x00, false}, {0x7F, false}, {0x80, false}, {0x81, true}, {0xB8, true}, {0xFE, true}, {0xFF, false}};
    // The cast makes a failure print the byte as a number, not as a raw character.
    for (const auto& c : cases) EXPECT_EQ(platform::isCodePage936LeadByte(c.byte), c.lead) << int(c.byte);
}

}  // namespace
