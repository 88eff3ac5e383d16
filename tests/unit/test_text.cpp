// UTF-8/UTF-16, the fixed-length rule and code page 936.

#include <gtest/gtest.h>

#include <string>

#include "platform/CodePage.h"
#include "platform/Text.h"

namespace {

struct Utf8Case {
    std::string utf8;
    std::u16string utf16;
};

class Utf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, BothWays) {
    EXPECT_EQ(GetParam().utf16, platform::utf8ToUtf16(GetParam().utf8));
    EXPECT_EQ(GetParam().utf8, platform::utf16ToUtf8(GetParam().utf16));
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8,
                         testing::Values(Utf8Case{"", u""}, Utf8Case{"http://h/tv", u"http://h/tv"},
                                         Utf8Case{"高清直播", u"高清直播"},
                                         Utf8Case{"é①", u"é①"},
                                         Utf8Case{std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                                         Utf8Case{"\xF0\x9F\x93\xBA", u"\U0001F4FA"}));

TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
    EXPECT_EQ(u"a\uFFFDb", platform::utf8ToUtf16("a\xFF" "b"));
    EXPECT_EQ(u"\uFFFD", platform::utf8ToUtf16("\xE9"));               // cut off
    EXPECT_EQ(u"\uFFFD\uFFFD", platform::utf8ToUtf16("\xC0\xAF"));      // overlong
    EXPECT_EQ("\xEF\xBF\xBD", platform::utf16ToUtf8(std::u16string(1, char16_t(0xD800))));
}

struct FixedCase {
    std::u16string text;
    std::size_t length;
    std::u16string expected;
};

class FixedLength : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedLength, PadsWithBlanksOrCuts) {
    EXPECT_EQ(GetParam().expected, platform::fixedLength(GetParam().text, GetParam().length));
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedLength,
                         testing::Values(FixedCase{u"", 3, u"   "}, FixedCase{u"ab", 4, u"ab  "},
                                         FixedCase{u"abcd", 4, u"abcd"}, FixedCase{u"abcdef", 4, u"abcd"},
                                         FixedCase{std::u16string(u"a\0", 2), 3, std::u16string(u"a\0 ", 3)}));

struct Cp936Case {
    std::u16string text;
    std::string bytes;
};

class CodePage936 : public testing::TestWithParam<Cp936Case> {};

TEST_P(CodePage936, BothWays) {
    EXPECT_EQ(GetParam().bytes, platform::toCodePage936(GetParam().text));
    EXPECT_EQ(GetParam().text, platform::fromCodePage936(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodePage936,
    testing::Values(Cp936Case{u"", ""}, Cp936Case{u"TV 8.8.47", "TV 8.8.47"},
                    Cp936Case{u"高清直播", "\xB8\xDF\xC7\xE5\xD6\xB1\xB2\xA5"},
                    Cp936Case{u"（满）：", "\xA3\xA8\xC2\xFA\xA3\xA9\xA3\xBA"},
                    Cp936Case{std::u16string(u"版\0 ", 3), std::string("\xB0\xE6\0 ", 4)}));

TEST(CodePage936, WhatTheCodePageLacksBecomesAQuestionMark) {
    EXPECT_EQ("a?b", platform::toCodePage936(u"a\u0E01b"));
    EXPECT_EQ("?", platform::toCodePage936(u"\U0001F4FA"));   // a surrogate pair is one character
    EXPECT_EQ("?x", platform::toCodePage936(std::u16string{char16_t(0xD800), u'x'}));
}

TEST(CodePage936, BrokenBytesBecomeQuestionMarks) {
    EXPECT_EQ(u"a?", platform::fromCodePage936("a\xB8"));      // lead byte at the end
    EXPECT_EQ(u"?a", platform::fromCodePage936("\xFF" "a"));
}

TEST(CodePage936, LeadBytes) {
    EXPECT_FALSE(platform::isCodePage936LeadByte(0x7F));
    EXPECT_FALSE(platform::isCodePage936LeadByte(0x80));
    EXPECT_TRUE(platform::isCodePage936LeadByte(0x81));
    EXPECT_TRUE(platform::isCodePage936LeadByte(0xFE));
    EXPECT_FALSE(platform::isCodePage936LeadByte(0xFF));
}

}  // namespace
