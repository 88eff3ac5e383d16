#pragma once
// The stored settings of the large window's two audio players, in the player's stream form.

#include <cstdint>
#include <vector>

namespace tvwindow {

const std::vector<std::uint8_t>& player1StoredState();
const std::vector<std::uint8_t>& player2StoredState();

}  // namespace tvwindow
