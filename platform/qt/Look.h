#pragma once
// Colours and fonts of the stored definitions, on the toolkit's palette and fonts.

#include <QColor>
#include <QFont>
#include <QPalette>

#include "platform/Definition.h"

namespace platform::qt {

// The palette colour a Windows system colour index follows.
QPalette::ColorRole paletteRole(int systemColourIndex);

// The colour as drawn now: a system colour from the application's palette, a fixed one
// as stored; fallback when none is stored.
QColor resolve(const Colour& colour, const QColor& fallback);

// A font of the definitions, with fallbacks where the named face is missing.
QFont font(const FontDef& def);

// The default user-interface font for Simplified Chinese text.
QFont defaultFont();

}  // namespace platform::qt
