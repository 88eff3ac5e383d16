#include "tvwindow/PlayerBlocks.h"

namespace tvwindow {

const std::vector<std::uint8_t>& player1StoredState() {
    static const std::vector<std::uint8_t> state;
    return state;
}

const std::vector<std::uint8_t>& player2StoredState() {
    static const std::vector<std::uint8_t> state;
    return state;
}

}  // namespace tvwindow
