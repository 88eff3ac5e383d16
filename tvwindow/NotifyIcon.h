#pragma once
// The large window's notification-area icon.

#include "platform/LiveWindow.h"
#include "platform/Module1.h"
#include "platform/Platform.h"

namespace tvwindow {

// The icon step of the large window's load sequence.
void addNotifyIcon(platform::Module1& module1, platform::LiveWindow& window,
                   const platform::AppInfo& app);

// Takes the icon away again when the large window is unloaded.
void removeNotifyIcon(platform::Module1& module1, platform::LiveWindow& window);

}  // namespace tvwindow
