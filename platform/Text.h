#pragma once
// Text helpers: UTF-8 and UTF-16 (the program's strings in memory), and the rule by which
// a text of fixed length takes a value.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Malformed UTF-8 becomes U+FFFD, one for each byte that starts no valid sequence.
std::u16string utf8ToUtf16(std::string_view text);
// A lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// A fixed-length text of `length` characters taking `text`: a shorter text is filled up
// with blanks, a longer one is cut after its `length`th character.
std::u16string fixedLength(std::u16string_view text, std::size_t length);

}  // namespace platform
