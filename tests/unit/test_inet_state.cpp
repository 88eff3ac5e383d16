// The Internet transfer control's stored state: the start-up window's 58 bytes, and the
// errors for a broken block.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Bytes.h"
#include "platform/Errors.h"
#include "platform/InetState.h"
#include "startup/VersionCheck.h"

using platform::InetState;
using bytes::Bytes;

namespace {

using bytes::put32;
using bytes::u16At;
using bytes::u32At;

TEST(Inet1StoredState, IsThe58BytesOfTheControlsDefaults) {
    const Bytes expected = {
        0x21, 0x43, 0x34, 0x12,   // tag
        0x08, 0x00, 0x00, 0x00,   // extent's byte count
        0xED, 0x03, 0x00, 0x00,   // width 1005
        0xED, 0x03, 0x00, 0x00,   // height 1005
        0x91, 0x92, 0xE5, 0x48,   // class tag
        0x00, 0x00, 0x06, 0x00,   // settings version 6.0
        0x00, 0x00,               // access type 0
        0x01, 0x00,               // protocol 1
        0x00, 0x00, 0x00, 0x00,   // remote host ""
        0x50, 0x00,               // remote port 80
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // five empty texts
        0x3C, 0x00, 0x00, 0x00,   // request time-out 60
    };
    EXPECT_EQ(startup::inet1StoredState(), expected);
}

TEST(Inet1StoredState, FieldByField) {
    const Bytes& b = startup::inet1StoredState();
    ASSERT_EQ(b.size(), 58u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0x21, 0x43, 0x34, 0x12}));
    EXPECT_EQ(u32At(b, 4), 8u);
    EXPECT_EQ(u32At(b, 8), 1005u);
    EXPECT_EQ(u32At(b, 12), 1005u);
    EXPECT_EQ(Bytes(b.begin() + 16, b.begin() + 20), (Bytes{0x91, 0x92, 0xE5, 0x48}));
    EXPECT_EQ(u32At(b, 20), 393216u);
    EXPECT_EQ(u32At(b, 20) >> 16, 6u);
    EXPECT_EQ(u16At(b, 24), 0u);
    EXPECT_EQ(u16At(b, 26), 1u);
    EXPECT_EQ(u32At(b, 28), 0u);
    EXPECT_EQ(u16At(b, 32), 80u);
    for (std::size_t at = 34; at < 54; at += 4) EXPECT_EQ(u32At(b, at), 0u) << "text at " << at;
    EXPECT_EQ(u32At(b, 54), 60u);

    const InetState s = InetState::parse(b);
    EXPECT_EQ(s, InetState{});   // all the control's defaults
    EXPECT_EQ(s.requestTimeout, 60);
    EXPECT_EQ(s.accessType, InetState::kUseDefault);
}

TEST(InetState, RoundTripsEveryField) {
    InetState s;
    s.extentWidth = 2000;
    s.extentHeight = -7;
    s.accessType = InetState::kNamedProxy;
    s.protocol = 4;
    s.remoteHost = "tv.example";
    s.remotePort = 8080;
    s.url = "http://tv.example/x";
    s.document = "/doc";
    s.proxy = "127.0.0.1:3128";
    s.userName = "u";
    s.password = "\xC3\xA9t\xE9";   // stored bytes, kept as they are
    s.requestTimeout = 2;
    const Bytes block = s.serialise();
    EXPECT_EQ(block.size(), 58u + 10 + 19 + 4 + 14 + 1 + 4);
    EXPECT_EQ(InetState::parse(block), s);
}

struct BrokenCase {
    const char* what;
    Bytes block;
    const char* messagePart;
};

Bytes withTimeout(std::int32_t seconds) {
    InetState s;
    s.requestTimeout = seconds;
    return s.serialise();
}

Bytes changed(std::size_t at, std::uint8_t value) {
    Bytes b = startup::inet1StoredState();
    b[at] = value;
    return b;
}

Bytes changed32(std::size_t at, std::uint32_t value) {
    Bytes b = startup::inet1StoredState();
    put32(b, at, value);
    return b;
}

Bytes resized(std::size_t size) {
    Bytes b = startup::inet1StoredState();
    b.resize(size, 0);
    return b;
}

TEST(InetState, RejectsABrokenBlockNamingTheFault) {
    const BrokenCase cases[] = {
        {"empty", {}, "0 bytes long, at least 58"},
        {"one byte short", resized(57), "57 bytes long, at least 58"},
        {"one byte too many", resized(59), "59 bytes long, its fields end at 58"},
        {"wrong tag", changed(0, 0x22), "the tag at offset 0 is 22 43 34 12, expected 21 43 34 12"},
        {"tag's last byte", changed(3, 0x00), "the tag at offset 0"},
        {"extent's byte count", changed32(4, 12), "extent's byte count is 12, expected 8"},
        {"wrong class tag", changed(17, 0x00), "the class tag at offset 16 is 91 00 E5 48"},
        {"settings version 5.0", changed32(20, 5u << 16), "settings version 5.0 is not known"},
        {"access type 3", changed(24, 3), "access type 3 is not known"},
        {"host's length past the end", changed32(28, 1000),
         "remote host's length at offset 28 is 1000"},
        {"host's length eats the rest", changed32(28, 26), "the block ends inside the remote port"},
        {"password's length", changed32(50, 5), "password's length at offset 50 is 5"},
        {"time-out 0", withTimeout(0), "request time-out 0 s"},
        {"negative time-out", withTimeout(-1), "request time-out -1 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            InetState::parse(c.block);
            ADD_FAILURE() << "accepted";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), platform::kErrInvalidFormat);
            EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Internet transfer control"), std::string::npos);
        }
    }
}

}  // namespace
