#pragma once
// Components the window builder creates from their stored state.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Components.h"

class QWidget;

namespace platform::qt {

// The Internet transfer control, from its stored state; throws RuntimeError when the
// state is broken.
std::unique_ptr<Inet> makeInet(const std::vector<std::uint8_t>& state);

// A media player control as a child of parent, from its stored state; throws RuntimeError
// when the state is broken. The widget owns the player; it ends with the widget.
QWidget* makeMediaPlayer(QWidget* parent, const std::vector<std::uint8_t>& state);

}  // namespace platform::qt
