/*
 * Supplies a plain, empty widget as the media player's area and ignores the stored state.
 */
#include <QWidget>

#include "platform/qt/ComponentFactory.h"

namespace platform::qt {

QWidget* makeMediaPlayer(QWidget* parent, const std::vector<std::uint8_t>&) {
    return new QWidget(parent);
}

}  // namespace platform::qt
