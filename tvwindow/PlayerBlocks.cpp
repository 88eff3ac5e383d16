/*
 * Builds the settings of the two audio players and turns them into byte blocks. A host name goes
 * through storedState into a PlayerState; the two cached functions serialise that state once, for
 * the built-in host, and the large window's definition takes the resulting blocks.
 */
#include "tvwindow/PlayerBlocks.h"

#include "platform/Hosts.h"
#include "platform/Text.h"

namespace tvwindow {
namespace {

platform::PlayerState storedState(const std::string& url, const platform::Rect& rect) {
    platform::PlayerState s;
    s.URL = platform::utf8ToUtf16(url);
    s.rate = 1.0;
    s.balance = 0;
    s.currentPosition = 0.0;
    s.defaultFrame = u"";
    s.playCount = 1;
    s.autoStart = true;
    s.currentMarker = 0;
    s.invokeURLs = true;
    s.baseURL = u"";
    s.volume = 50;
    s.mute = false;
    s.uiMode = u"full";
    s.stretchToFit = false;
    s.windowlessVideo = false;
    s.enabled = true;
    s.enableContextMenu = true;
    s.fullScreen = false;
    s.SAMIStyle = u"";
    s.SAMILang = u"";
    s.SAMIFilename = u"";
    s.captioningID = u"";
    s.enableErrorDialogs = false;
    // The extent follows the control's rectangle, 735 by 375 twips for player 1, so changing the
    // rectangle changes the serialised block too.
    s.extentWidth = static_cast<std::uint32_t>(platform::twipsToHimetric(rect.width));
    s.extentHeight = static_cast<std::uint32_t>(platform::twipsToHimetric(rect.height));
    return s;
}

}  // namespace

platform::PlayerState player1State(const std::string& webHost) {
    return storedState("http://" + webHost + "/tv/mp3.mp3", kPlayer1Rect);
}

platform::PlayerState player2State(const std::string& webHost) {
    return storedState(webHost + "/tv/mp3.mp3", kPlayer2Rect);
}

const std::vector<std::uint8_t>& player1StoredState() {
    static const std::vector<std::uint8_t> block = player1State(hosts::kWebHost).serialise();
    return block;
}

const std::vector<std::uint8_t>& player2StoredState() {
    static const std::vector<std::uint8_t> block = player2State(hosts::kWebHost).serialise();
    return block;
}

}  // namespace tvwindow
