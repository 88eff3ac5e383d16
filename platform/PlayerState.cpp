/*
 * Turns a PlayerState into its byte block and back, and compares two states. One walk over the
 * property list drives all three jobs, so writing, reading and comparing share one order and one
 * set of members. The type of each member picks the matching value() overload in Writer or Reader,
 * which fixes the type code on the wire. Writer only appends; Reader moves a position forward and
 * throws at the first mismatch, using the field label that parse sets before each read.
 */
#include "platform/PlayerState.h"

#include <cstdio>
#include <cstring>

#include "platform/Errors.h"

namespace platform {
namespace {

// OLE Automation variant type codes.
constexpr std::uint16_t VT_I4 = 3;
constexpr std::uint16_t VT_R8 = 5;
constexpr std::uint16_t VT_BSTR = 8;
constexpr std::uint16_t VT_BOOL = 11;

// Serves the error texts only; it is given the expected code, not the one found in the block.
const char* typeName(std::uint16_t vt) {
    switch (vt) {
    case VT_I4: return "VT_I4";
    case VT_R8: return "VT_R8";
    case VT_BSTR: return "VT_BSTR";
    case VT_BOOL: return "VT_BOOL";
    }
    return "?";
}

// The 23 properties in stored order; f(name, pointer to member).
template <class F>
void forEachProperty(F&& f) {
    // The order of these calls is the stream order: moving one changes what serialise writes and
    // what parse accepts. The place in the list, counted from 1, is also the item number in error
    // messages, so URL is item 1 and enableErrorDialogs item 23.
    f("URL", &PlayerState::URL);
    f("rate", &PlayerState::rate);
    f("balance", &PlayerState::balance);
    f("currentPosition", &PlayerState::currentPosition);
    f("defaultFrame", &PlayerState::defaultFrame);
    f("playCount", &PlayerState::playCount);
    f("autoStart", &PlayerState::autoStart);
    f("currentMarker", &PlayerState::currentMarker);
    f("invokeURLs", &PlayerState::invokeURLs);
    f("baseURL", &PlayerState::baseURL);
    f("volume", &PlayerState::volume);
    f("mute", &PlayerState::mute);
    f("uiMode", &PlayerState::uiMode);
    f("stretchToFit", &PlayerState::stretchToFit);
    f("windowlessVideo", &PlayerState::windowlessVideo);
    f("enabled", &PlayerState::enabled);
    f("enableContextMenu", &PlayerState::enableContextMenu);
    f("fullScreen", &PlayerState::fullScreen);
    f("SAMIStyle", &PlayerState::SAMIStyle);
    f("SAMILang", &PlayerState::SAMILang);
    f("SAMIFilename", &PlayerState::SAMIFilename);
    f("captioningID", &PlayerState::captioningID);
    f("enableErrorDialogs", &PlayerState::enableErrorDialogs);
}

// Collects the stream in memory. Each value() writes the type code first, then the payload; u32
// alone is for the version and the extent, which carry no type code.
class Writer final {
public:
    void u16(std::uint16_t v) { le(v, 2); }
    void u32(std::uint32_t v) { le(v, 4); }

    void value(const std::u16string& s) {
        u16(VT_BSTR);
        // Counted in bytes with the closing NUL: "full" gives (4 + 1) * 2 = 10, an empty text
        // gives 2.
        u32(static_cast<std::uint32_t>((s.size() + 1) * 2));
        for (char16_t c : s) u16(c);
        u16(0);
    }
    void value(double d) {
        u16(VT_R8);
        std::uint64_t bits;
        // Copies the bit pattern instead of converting the number; le then fixes the byte order
        // whatever the host uses.
        std::memcpy(&bits, &d, sizeof bits);
        le(bits, 8);
    }
    void value(std::int32_t i) {
        u16(VT_I4);
        u32(static_cast<std::uint32_t>(i));
    }
    void value(bool b) {
        u16(VT_BOOL);
        u16(b ? 0xFFFF : 0x0000);
    }

    // Moves the buffer out, so this is the last call on a Writer.
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    void le(std::uint64_t v, int bytes) {
        // Lowest byte first: 0x300 in four bytes becomes 00 03 00 00.
        for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    std::vector<std::uint8_t> out_;
};

// Walks the block from front to back. It keeps a reference, so the block must outlive the reader.
// pos_ never passes the block's size, which keeps the subtractions below from wrapping around.
class Reader final {
public:
    explicit Reader(const std::vector<std::uint8_t>& block) : block_(block) {}

    // Names the field being read, for the error messages.
    void at(int row, const char* name) {
        row_ = row;
        name_ = name;
    }

    std::uint64_t le(std::size_t bytes) {
        // With 6 bytes left and 8 wanted, the message gives the block's size as the place of the
        // break and 2 as the missing bytes.
        if (block_.size() - pos_ < bytes)
            fail("数据在第 " + std::to_string(block_.size()) + " 字节处中断，读" + field() +
                 " 时还缺 " + std::to_string(bytes - (block_.size() - pos_)) + " 字节");
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < bytes; ++i) v |= std::uint64_t(block_[pos_ + i]) << (8 * i);
        pos_ += bytes;
        return v;
    }

    void value(std::u16string& s) {
        type(VT_BSTR);
        const auto count = static_cast<std::uint32_t>(le(4));
        // The closing NUL is part of the count, so even an empty text has 2; an odd count would
        // split a UTF-16 unit.
        if (count < 2 || count % 2 != 0)
            fail(field() + " 的字节数 " + std::to_string(count) + " 无效，应为不小于 2 的偶数");
        // Tested before the loop, so a huge count is refused at once instead of filling the string
        // until the data runs out.
        if (block_.size() - pos_ < count)
            fail("数据在第 " + std::to_string(block_.size()) + " 字节处中断，" + field() +
                 " 的文本应有 " + std::to_string(count) + " 字节");
        s.clear();
        // Stops one unit early and leaves the NUL to the check below: a count of 10 reads four
        // characters, at i = 0, 2, 4 and 6. A NUL inside the text is kept as a character.
        for (std::uint32_t i = 0; i + 2 < count; i += 2) s.push_back(static_cast<char16_t>(le(2)));
        if (le(2) != 0) fail(field() + " 的文本不以 NUL 结尾");
    }
    void value(double& d) {
        type(VT_R8);
        const std::uint64_t bits = le(8);
        std::memcpy(&d, &bits, sizeof d);
    }
    void value(std::int32_t& i) {
        type(VT_I4);
        i = static_cast<std::int32_t>(static_cast<std::uint32_t>(le(4)));
    }
    void value(bool& b) {
        type(VT_BOOL);
        // Going through the signed type turns 0xFFFF into -1; a stored 1 is refused, not taken as
        // true.
        const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(le(2)));
        if (v != -1 && v != 0)
            fail(field() + " 的真值为 " + std::to_string(v) + "，应为 -1 或 0");
        b = v == -1;
    }

    void end() {
        if (pos_ != block_.size())
            fail("控件尺寸之后还多出 " + std::to_string(block_.size() - pos_) + " 字节");
    }

    // Static, so that parse can report a wrong version through it with the same error number and
    // opening words.
    [[noreturn]] static void fail(const std::string& what) {
        throw RuntimeError(kErrInvalidFormat, "媒体播放器的存储数据无效：" + what);
    }

private:
    std::string field() const {
        if (row_ == 0) return "版本号";
        return "第 " + std::to_string(row_) + " 项 " + name_;
    }
    // Consumes the two bytes of the type code even when they do not match; the throw ends the
    // reading anyway.
    void type(std::uint16_t expected) {
        const auto vt = static_cast<std::uint16_t>(le(2));
        if (vt != expected)
            fail(field() + " 的类型代码为 " + std::to_string(vt) + "，应为 " +
                 std::to_string(expected) + " (" + typeName(expected) + ")");
    }

    const std::vector<std::uint8_t>& block_;
    std::size_t pos_ = 0;
    int row_ = 0;
    std::string name_;
};

}  // namespace

std::vector<std::uint8_t> PlayerState::serialise() const {
    Writer w;
    w.u32(kPlayerStateVersion);
    forEachProperty([&](const char*, auto member) { w.value(this->*member); });
    w.u32(extentWidth);
    w.u32(extentHeight);
    return w.take();
}

PlayerState PlayerState::parse(const std::vector<std::uint8_t>& block) {
    Reader r(block);
    PlayerState s;
    r.at(0, "version");
    const auto version = static_cast<std::uint32_t>(r.le(4));
    // Checked before the first property, so a block of another version fails on its version and
    // not on some later field.
    if (version != kPlayerStateVersion) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(version));
        Reader::fail(std::string("版本号为 ") + hex + "，应为 0x300");
    }
    // Raised before each read, so it runs from 1 to 23 and the extent follows as item 24.
    int row = 0;
    forEachProperty([&](const char* name, auto member) {
        r.at(++row, name);
        r.value(s.*member);
    });
    r.at(24, "extent");
    s.extentWidth = static_cast<std::uint32_t>(r.le(4));
    s.extentHeight = static_cast<std::uint32_t>(r.le(4));
    r.end();
    return s;
}

bool PlayerState::operator==(const PlayerState& o) const {
    bool same = extentWidth == o.extentWidth && extentHeight == o.extentHeight;
    // After the first difference the walk goes on but compares nothing more. Doubles compare by
    // value: a NaN makes a state unequal even to itself.
    forEachProperty([&](const char*, auto member) { same = same && this->*member == o.*member; });
    return same;
}

}  // namespace platform
