#pragma once
// The Internet transfer control's stored state, as a window's definition holds it: the
// control's stream form, integers little-endian.
//
//   offset  width  field
//        0      4  tag 21 43 34 12
//        4      4  byte count of the design-time extent that follows: 8
//        8      4  design-time width, HIMETRIC (0.01 mm)
//       12      4  design-time height, HIMETRIC
//       16      4  class tag 91 92 E5 48
//       20      4  settings version: major in the upper 16 bits, minor in the lower
//       24      2  access type
//       26      2  protocol
//       28    4+n  remote host: 32-bit byte count, then the bytes
//         ...  2  remote port
//         ... 4+n  URL, document, proxy, user name, password: each a count and its bytes
//         ...  4  request time-out, seconds
//
// With all five texts and the host empty the state is 58 bytes long.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct InetState {
    static constexpr std::array<std::uint8_t, 4> kTag{0x21, 0x43, 0x34, 0x12};
    static constexpr std::array<std::uint8_t, 4> kClassTag{0x91, 0x92, 0xE5, 0x48};
    static constexpr std::uint32_t kVersion6 = 6u << 16;      // the only layout known
    static constexpr std::size_t kSizeWithEmptyTexts = 58;

    // How the control reaches the host.
    enum AccessType : std::int16_t {
        kUseDefault = 0,   // the system's Internet settings, their proxy configuration included
        kDirect = 1,       // straight to the host, never through a proxy
        kNamedProxy = 2,   // through the proxy the state names
    };

    std::int32_t extentWidth = 1005;
    std::int32_t extentHeight = 1005;
    std::uint32_t settingsVersion = kVersion6;
    std::int16_t accessType = kUseDefault;
    std::int16_t protocol = 1;
    // Texts as their bytes are stored.
    std::string remoteHost;
    std::uint16_t remotePort = 80;
    std::string url, document, proxy, userName, password;
    std::int32_t requestTimeout = 60;   // seconds, at least 1

    std::vector<std::uint8_t> serialise() const;

    // Reads a stored state; throws RuntimeError (kErrInvalidFormat) naming what is wrong:
    // the tag, the extent's byte count, the class tag, the settings version, a text's
    // length, the access type, the time-out, or the block's size.
    static InetState parse(const std::vector<std::uint8_t>& block);

    bool operator==(const InetState& o) const;
};

}  // namespace platform
