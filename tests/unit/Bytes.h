#pragma once
// Bytes as the unit tests write and read them: blocks written out in hexadecimal, and
// little-endian numbers read from a block or put into one.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bytes {

using Bytes = std::vector<std::uint8_t>;

// "08 00 40 00" (blanks between the pairs are optional) to its bytes.
inline Bytes hex(std::string_view text) {
    Bytes out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) throw std::invalid_argument("odd hex digit at the end");
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

// The bytes of a text as it stands.
inline Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Pieces one after the other.
inline Bytes join(std::initializer_list<Bytes> pieces) {
    Bytes out;
    for (const Bytes& p : pieces) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Bytes [from, from + n) of a block; refuses to run past its end.
template <class Block>
Bytes slice(const Block& b, std::size_t from, std::size_t n) {
    if (from + n > b.size()) throw std::out_of_range("slice past the end at " + std::to_string(from));
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
                 b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

// An unsigned little-endian number of `width` bytes at `at`; refuses to run past the end.
template <class Block>
std::uint32_t uintAt(const Block& b, std::size_t at, std::size_t width) {
    if (at + width > b.size()) throw std::out_of_range("read past the end at " + std::to_string(at));
    std::uint32_t v = 0;
    for (std::size_t i = width; i-- > 0;) v = (v << 8) | b[at + i];
    return v;
}
template <class Block>
std::uint32_t u8At(const Block& b, std::size_t at) { return uintAt(b, at, 1); }
template <class Block>
std::uint32_t u16At(const Block& b, std::size_t at) { return uintAt(b, at, 2); }
template <class Block>
std::uint32_t u32At(const Block& b, std::size_t at) { return uintAt(b, at, 4); }
template <class Block>
std::int32_t s32At(const Block& b, std::size_t at) { return static_cast<std::int32_t>(uintAt(b, at, 4)); }

// A 32-bit number as its four little-endian bytes.
inline Bytes le32(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// Overwrites the four bytes at `at` with a little-endian 32-bit number.
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    if (at + 4 > b.size()) throw std::out_of_range("write past the end at " + std::to_string(at));
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

}  // namespace bytes
