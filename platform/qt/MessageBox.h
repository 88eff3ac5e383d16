#pragma once

#include <string>

class QWidget;

namespace platform::qt {

// A modal message box from Windows flags; returns the Windows button code.
int showMessageBox(const std::string& text, int flags, const std::string& title, QWidget* owner);

}  // namespace platform::qt
