#pragma once
// The stored settings of the large window's two audio players, in the player's stream form.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Definition.h"
#include "platform/PlayerState.h"

namespace tvwindow {

// The players' places and sizes in the large window, twips from the client area's corner.
inline constexpr platform::Rect kPlayer1Rect{1560, 1320, 735, 375};
inline constexpr platform::Rect kPlayer2Rect{2400, 9480, 255, 30};

// The stored settings for a given web host: player 1 names the audio file with "http://",
// player 2 without a scheme; the extent is the control's size in HIMETRIC.
platform::PlayerState player1State(const std::string& webHost);
platform::PlayerState player2State(const std::string& webHost);

// The blocks the large window's definition holds, for the built-in web host.
const std::vector<std::uint8_t>& player1StoredState();
const std::vector<std::uint8_t>& player2StoredState();

}  // namespace tvwindow
