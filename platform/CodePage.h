#pragma once
// Code page 936, the ANSI code page of Simplified Chinese Windows, in which captions are
// stored and ANSI routines take their texts. Implemented in qt/codepage/ (glibc iconv);
// that library links no Qt, so code without a display can use it too.

#include <string>
#include <string_view>

namespace platform {

// UTF-16 to code page 936. A character the code page cannot write becomes '?'.
std::string toCodePage936(std::u16string_view text);

// Code page 936 to UTF-16. A byte that starts no valid character becomes '?'. NUL bytes
// are characters like any other.
std::u16string fromCodePage936(std::string_view bytes);

// True for a byte that opens a two-byte character of code page 936 (0x81 to 0xFE).
constexpr bool isCodePage936LeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

}  // namespace platform
