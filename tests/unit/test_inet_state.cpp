// The Internet transfer control's stored state: its stream form both ways, the start-up
// window's 58 bytes, and the errors for a broken block.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Bytes.h"
#include "platform/Errors.h"
#include "platform/InetState.h"
#include "startup/Form3.h"

namespace {

using bytes::Bytes;
using bytes::hex;
using bytes::join;
using bytes::put32;
using bytes::text;
using platform::InetState;

// The start-up window's Inet1: the 58 bytes of the control's defaults.
const Bytes kInet1Block = {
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

// Compares the raw bytes in the form's definition with the block written out by hand, so a changed
// byte shows up here without going through parse or serialise.
TEST(Inet1StoredState, TheStartupWindowsDefinitionHoldsTheControlsDefaults) {
    const platform::ControlDef* inet1 = nullptr;
    for (const auto& c : Form3::stored().controls)
        if (c.name == "Inet1") inet1 = &c;
    // The lookup leaves a null pointer when no control has the name, so the test must stop before
    // the reads below.
    ASSERT_TRUE(inet1);
    EXPECT_EQ(inet1->kind, platform::ControlKind::Inet);
    EXPECT_EQ(inet1->state, kInet1Block);
}

// The same values as kInet1Block, as fields. The five texts and the password are not set, so the
// comparison also relies on a new InetState starting with them empty. Version 0x60000 has 6 in its
// high half and 0 in the low half, stored as 00 00 06 00.
InetState inet1Settings() {
    InetState s;
    s.extentWidth = 1005;
    s.extentHeight = 1005;
    s.settingsVersion = 0x60000;
    s.accessType = 0;
    s.protocol = 1;
    s.remotePort = 80;
    s.requestTimeout = 60;
    return s;
}

// Each field differs from Inet1's value except the settings version, because parse refuses another
// version. A swapped or skipped field therefore shows up in the bytes. The height of -7 checks the
// sign: it is stored as F9 FF FF FF.
InetState everyFieldSet() {
    InetState s;
    s.extentWidth = 2000;
    s.extentHeight = -7;
    s.settingsVersion = 0x60000;
    s.accessType = 2;   // named proxy
    s.protocol = 4;
    s.remoteHost = "tv.example";
    s.remotePort = 8080;
    s.url = "http://tv.example/x";
    s.document = "/doc";
    s.proxy = "127.0.0.1:3128";
    s.userName = "u";
    // The first two bytes form a valid UTF-8 character but the lone E9 at the end does not, so a
    // conversion on the way in or out would not give back these four bytes.
    s.password = "\xC3\xA9t\xE9";   // stored bytes, kept as they are
    s.requestTimeout = 2;
    return s;
}

// Each field at its offset, both ways.
TEST(InetState, StreamFormBothWays) {
    // Texts are stored as a 32-bit byte count and then the bytes, with no NUL: "tv.example" is 0A
    // 00 00 00 and ten characters. Access type, protocol and port take two bytes each, so port
    // 8080, 0x1F90, is 90 1F.
    const struct {
        const char* what;
        InetState state;
        Bytes block;
    } cases[] = {
        {"Inet1's settings", inet1Settings(), kInet1Block},
        {"every field set", everyFieldSet(),
         join({hex("21 43 34 12  08 00 00 00  D0 07 00 00  F9 FF FF FF  91 92 E5 48  00 00 06 00"),
               hex("02 00  04 00"),
               hex("0A 00 00 00"), text("tv.example"), hex("90 1F"),
               hex("13 00 00 00"), text("http://tv.example/x"),
               hex("04 00 00 00"), text("/doc"),
               hex("0E 00 00 00"), text("127.0.0.1:3128"),
               hex("01 00 00 00"), text("u"),
               hex("04 00 00 00 C3 A9 74 E9"),
               hex("02 00 00 00")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each direction is compared with the written-out form. A plain round trip would pass if
        // both directions shared the same mistake.
        EXPECT_EQ(c.state.serialise(), c.block);
        EXPECT_EQ(InetState::parse(c.block), c.state);
    }
}

struct BrokenCase {
    const char* what;
    Bytes block;
    const char* messagePart;
};

// Works on a copy, so the cases cannot disturb each other. The index is not checked and must stay
// below 58.
Bytes changed(std::size_t at, std::uint8_t value) {
    Bytes b = kInet1Block;
    b[at] = value;
    return b;
}

// For whole 32-bit fields such as the lengths. A host length of 26 at offset 28 fits exactly,
// since the text starts at 32 and ends at 58, but it leaves no bytes for the port.
Bytes changed32(std::size_t at, std::uint32_t value) {
    Bytes b = kInet1Block;
    put32(b, at, value);
    return b;
}

// Cuts at the end or pads with zeros: 57 loses the last byte of the time-out, 59 adds one byte
// behind it.
Bytes resized(std::size_t size) {
    Bytes b = kInet1Block;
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
        {"time-out 0", changed32(54, 0), "request time-out 0 s"},
        {"negative time-out", changed32(54, 0xFFFFFFFF), "request time-out -1 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            InetState::parse(c.block);
            // Reached only when parse returns normally. An exception of another type is not caught
            // here and ends the whole test as failed.
            ADD_FAILURE() << "accepted";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), platform::kErrInvalidFormat);
            EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Internet transfer control"), std::string::npos);
        }
    }
}

}  // namespace
