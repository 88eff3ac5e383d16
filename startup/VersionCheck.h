#pragma once
// The start-up window's load handler: asks the service's web host for the current version
// and, when it names another one, tells the user, starts the updater and ends the process.

#include <cstdint>
#include <vector>

#include "platform/Components.h"
#include "platform/Platform.h"

namespace startup {

void versionCheck(platform::Platform& platform, platform::Inet& inet);

// Inet1's stored state, as the start-up window's definition holds it.
const std::vector<std::uint8_t>& inet1StoredState();

}  // namespace startup
