#pragma once
// Opening a web page in the user's web browser, and the other small commands the windows'
// menus share.

#include <string>

#include "platform/Forms.h"
#include "platform/Platform.h"

namespace tvwindow {

// Starts Explorer with the address ("explorer http://..."), minimized; does not wait.
void openWebPage(platform::Platform& platform, const std::string& address);

// Asks whether to switch layouts; true when the answer is not No.
bool confirmSwitch(platform::Platform& platform, const std::string& question);

// The keep-on-top toggle: the entry's caption is its state.
void toggleOnTop(platform::Module1& module1, platform::LiveWindow& window,
                 const std::string& entry);

// The screen-capture launcher.
void startScreenCapture(platform::Platform& platform);

}  // namespace tvwindow
