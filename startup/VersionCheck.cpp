#include "startup/VersionCheck.h"

namespace startup {

void versionCheck(platform::Platform&, platform::Inet&) {}

const std::vector<std::uint8_t>& inet1StoredState() {
    static const std::vector<std::uint8_t> state;
    return state;
}

}  // namespace startup
