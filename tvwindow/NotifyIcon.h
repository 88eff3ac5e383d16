#pragma once
// The large window's notification-area icon.

#include "platform/LiveWindow.h"
#include "platform/Module1.h"
#include "platform/Platform.h"

namespace tvwindow {

// The icon step of the large window's load sequence: fills Module1's record with the
// window's handle, its icon and the tip (the application title and version numbers) and
// asks the shell to add the icon. The result is not looked at: without a notification
// area the window goes on without an icon.
void addNotifyIcon(platform::Module1& module1, platform::LiveWindow& window,
                   const platform::AppInfo& app);

// Takes the icon away again when the large window is unloaded, so that no icon outlives
// its window: a request to delete the icon of the same window handle and icon id.
// Module1's record keeps the values of the last load.
void removeNotifyIcon(platform::Module1& module1, platform::LiveWindow& window);

}  // namespace tvwindow
