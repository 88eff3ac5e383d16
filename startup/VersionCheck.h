#pragma once
// The start-up window's load handler: asks the service's web host for the current version
// and, when it names another one, tells the user, starts the updater and ends the process.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Components.h"
#include "platform/Platform.h"

namespace startup {

// The whole load handler: the request and the two header reads, then the hand-off when a
// new version is named. Returns only when there is none; every failure of the request or
// of a read counts as none. Nothing is shown or logged on that road.
void versionCheck(platform::Platform& platform, platform::Inet& inet);

// "http://" + the web host + "/updata/ver.asp".
std::string versionPageAddress();

// The request and the test: true when the response's header "version" is not empty and
// is not exactly "3.4". A failed request or a failed read gives false.
bool newVersionNamed(platform::Inet& inet, const std::string& address);

// Tells the user, starts the updater from the program's folder and ends the process; goes
// on past a message box or an updater that fails. Does not return (a test platform's
// End() throws platform::ProcessEnded through it).
void handOff(platform::Platform& platform);

// The updater's command: "<program folder>/update.exe" in double quotes, then "update".
platform::Command updaterCommand(const platform::AppInfo& app);

// Inet1's stored state, as the start-up window's definition holds it.
const std::vector<std::uint8_t>& inet1StoredState();

}  // namespace startup
