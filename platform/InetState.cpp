/*
 * Converts the control's stored state between its fields and its byte block. Writer appends
 * little-endian integers and counted texts, while Reader walks the block with a bounds check on
 * each read. serialise() and parse() must handle the fields in the same order, because the block
 * holds no field names. Each mismatch found while parsing ends in broken(), which throws with a
 * description of the field or size concerned.
 */
#include "platform/InetState.h"

#include <algorithm>
#include <cstdio>

#include "platform/Errors.h"

namespace platform {
namespace {

constexpr std::uint32_t kExtentBytes = 8;

[[noreturn]] void broken(const std::string& what) {
    throw RuntimeError(kErrInvalidFormat, "Internet transfer control's stored state: " + what);
}

std::string hex(const std::uint8_t* bytes, std::size_t n) {
    std::string out;
    // Holds a blank, two digits and the closing NUL.
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        out += buf;
    }
    return out;
}

class Writer {
public:
    void u16(std::uint16_t v) { little(v, 2); }
    void u32(std::uint32_t v) { little(v, 4); }
    void little(std::uint32_t v, int width) {
        // Lowest byte first: 0x1234 with width 2 is written as 34 12.
        for (int i = 0; i < width; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    }
    void bytes(const std::array<std::uint8_t, 4>& b) { out.insert(out.end(), b.begin(), b.end()); }
    void text(const std::string& t) {
        u32(static_cast<std::uint32_t>(t.size()));
        out.insert(out.end(), t.begin(), t.end());
    }
    std::vector<std::uint8_t> out;
};

class Reader {
public:
    // Keeps a reference, so the block must outlive the reader.
    explicit Reader(const std::vector<std::uint8_t>& block) : b_(block) {}

    std::size_t offset() const { return at_; }
    std::size_t left() const { return b_.size() - at_; }

    const std::uint8_t* take(std::size_t n, const char* field) {
        // Checked before at_ moves, so at_ never passes the end and left() cannot wrap below zero.
        if (left() < n)
            broken("the block ends inside " + std::string(field) + " (offset " +
                   std::to_string(at_) + ", " + std::to_string(b_.size()) + " bytes)");
        const std::uint8_t* p = b_.data() + at_;
        at_ += n;
        return p;
    }
    std::uint16_t u16(const char* field) {
        const std::uint8_t* p = take(2, field);
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t u32(const char* field) {
        const std::uint8_t* p = take(4, field);
        // Widened before shifting, because a top byte of 0x80 or more shifted by 24 would not fit
        // a signed int.
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
               (std::uint32_t(p[3]) << 24);
    }
    void tag(const std::array<std::uint8_t, 4>& expected, const char* field) {
        // Saved before take() moves on, so that the message gives the offset where the tag starts.
        const std::size_t at = at_;
        const std::uint8_t* p = take(4, field);
        if (!std::equal(expected.begin(), expected.end(), p))
            broken(std::string(field) + " at offset " + std::to_string(at) + " is " + hex(p, 4) +
                   ", expected " + hex(expected.data(), 4));
    }
    std::string text(const char* field) {
        const std::size_t at = at_;
        const std::uint32_t n = u32(field);
        // A count larger than the rest of the block is reported as a bad length, at the offset of
        // the count itself, before take() could report a block that ends too early. A count of 0
        // gives an empty text.
        if (n > left())
            broken(std::string(field) + "'s length at offset " + std::to_string(at) + " is " +
                   std::to_string(n) + ", more than the " + std::to_string(left()) +
                   " bytes left");
        const std::uint8_t* p = take(n, field);
        return std::string(reinterpret_cast<const char*>(p), n);
    }

private:
    const std::vector<std::uint8_t>& b_;
    std::size_t at_ = 0;
};

}  // namespace

std::vector<std::uint8_t> InetState::serialise() const {
    Writer w;
    w.bytes(kTag);
    w.u32(kExtentBytes);
    w.u32(static_cast<std::uint32_t>(extentWidth));
    w.u32(static_cast<std::uint32_t>(extentHeight));
    w.bytes(kClassTag);
    w.u32(settingsVersion);
    w.u16(static_cast<std::uint16_t>(accessType));
    w.u16(static_cast<std::uint16_t>(protocol));
    w.text(remoteHost);
    w.u16(remotePort);
    // This order is part of the format and matches the reads in parse().
    for (const std::string* t : {&url, &document, &proxy, &userName, &password}) w.text(*t);
    w.u32(static_cast<std::uint32_t>(requestTimeout));
    // A member is not moved implicitly on return, so without std::move the bytes would be copied.
    return std::move(w.out);
}

InetState InetState::parse(const std::vector<std::uint8_t>& block) {
    // The fixed fields take 28 bytes, the host's count 4, the port 2, the five other counts 20 and
    // the time-out 4, which makes 58.
    if (block.size() < kSizeWithEmptyTexts)
        broken("the block is " + std::to_string(block.size()) + " bytes long, at least " +
               std::to_string(kSizeWithEmptyTexts) + " expected");
    Reader r(block);
    InetState s;
    r.tag(kTag, "the tag");
    const std::uint32_t extentBytes = r.u32("the extent's byte count");
    if (extentBytes != kExtentBytes)
        broken("the extent's byte count is " + std::to_string(extentBytes) + ", expected 8");
    s.extentWidth = static_cast<std::int32_t>(r.u32("the extent"));
    s.extentHeight = static_cast<std::int32_t>(r.u32("the extent"));
    r.tag(kClassTag, "the class tag");
    s.settingsVersion = r.u32("the settings version");
    // Checked before the fields that follow, as their layout depends on it. 0x00060001 would be
    // reported as 6.1.
    if (s.settingsVersion != kVersion6)
        broken("settings version " + std::to_string(s.settingsVersion >> 16) + "." +
               std::to_string(s.settingsVersion & 0xFFFF) + " is not known, expected 6.0");
    s.accessType = static_cast<std::int16_t>(r.u16("the access type"));
    // The value is signed by now, so stored bytes FF FF are reported as access type -1.
    if (s.accessType != kUseDefault && s.accessType != kDirect && s.accessType != kNamedProxy)
        broken("access type " + std::to_string(s.accessType) + " is not known (0, 1 or 2)");
    s.protocol = static_cast<std::int16_t>(r.u16("the protocol"));
    s.remoteHost = r.text("the remote host");
    s.remotePort = r.u16("the remote port");
    s.url = r.text("the URL");
    s.document = r.text("the document");
    s.proxy = r.text("the proxy");
    s.userName = r.text("the user name");
    s.password = r.text("the password");
    s.requestTimeout = static_cast<std::int32_t>(r.u32("the request time-out"));
    // Bytes left over mean the counts and the block's size disagree, so the block is refused even
    // though each field could be read.
    if (r.left() != 0)
        broken("the block is " + std::to_string(block.size()) + " bytes long, its fields end at " +
               std::to_string(r.offset()));
    // Tested after the size, so a block of the wrong length is reported as that first. FF FF FF FF
    // reads as -1 and is refused here.
    if (s.requestTimeout < 1)
        broken("request time-out " + std::to_string(s.requestTimeout) +
               " s, at least 1 s expected");
    return s;
}

bool InetState::operator==(const InetState& o) const {
    return extentWidth == o.extentWidth && extentHeight == o.extentHeight &&
           settingsVersion == o.settingsVersion && accessType == o.accessType &&
           protocol == o.protocol && remoteHost == o.remoteHost && remotePort == o.remotePort &&
           url == o.url && document == o.document && proxy == o.proxy &&
           userName == o.userName && password == o.password &&
           requestTimeout == o.requestTimeout;
}

}  // namespace platform
