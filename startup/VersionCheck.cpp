#include "startup/VersionCheck.h"

#include "platform/Forms.h"
#include "platform/Hosts.h"
#include "platform/InetState.h"
#include "platform/WinConst.h"

namespace startup {
namespace {

constexpr const char* kVersionHeader = "version";
constexpr const char* kBuiltInVersion = "3.4";   // a text of its own, compared as text
constexpr const char* kNewVersionText = "发现新版本，需要升级！";
constexpr const char* kNewVersionTitle = "升级";

}  // namespace

std::string versionPageAddress() {
    return std::string("http://") + hosts::kWebHost + "/updata/ver.asp";
}

bool newVersionNamed(platform::Inet& inet, const std::string& address) {
    try {
        inet.OpenURL(address);   // neither the status nor the body is examined
        // Two reads, both compared whatever the first gave; exact, code unit for code unit.
        const bool named = !inet.GetHeader(kVersionHeader).empty();
        const bool differs = inet.GetHeader(kVersionHeader) != kBuiltInVersion;
        return named && differs;
    } catch (const platform::ProcessEnded&) {
        throw;
    } catch (...) {
        return false;   // no new version; not reported
    }
}

platform::Command updaterCommand(const platform::AppInfo& app) {
    return platform::Command{app.path + "/update.exe", {"update"}, /*quoteProgram*/ true};
}

void handOff(platform::Platform& platform) {
    // No window of the program is visible yet: the start-up window is still loading.
    try {
        platform.MsgBox(kNewVersionText, win::MB_OK, std::string(kNewVersionTitle));
    } catch (const platform::ProcessEnded&) {
        throw;
    } catch (...) {
        // The hand-off goes on without the message.
    }
    try {
        platform.Shell(updaterCommand(platform.App()), win::SW_SHOWNORMAL);
    } catch (const platform::ProcessEnded&) {
        throw;
    } catch (...) {
        // A missing or refused updater is not reported; the process ends all the same.
    }
    platform.End();
}

void versionCheck(platform::Platform& platform, platform::Inet& inet) {
    if (newVersionNamed(inet, versionPageAddress())) handOff(platform);
}

const std::vector<std::uint8_t>& inet1StoredState() {
    static const std::vector<std::uint8_t> state = [] {
        platform::InetState s;   // every setting is the control's default
        s.extentWidth = 1005;
        s.extentHeight = 1005;
        s.settingsVersion = platform::InetState::kVersion6;
        s.accessType = platform::InetState::kUseDefault;
        s.protocol = 1;
        s.remotePort = 80;
        s.requestTimeout = 60;
        return s.serialise();
    }();
    return state;
}

}  // namespace startup
