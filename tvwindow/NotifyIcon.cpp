#include "tvwindow/NotifyIcon.h"

namespace tvwindow {

void addNotifyIcon(platform::Module1&, platform::LiveWindow&, const platform::AppInfo&) {}
void removeNotifyIcon(platform::Module1&, platform::LiveWindow&) {}

}  // namespace tvwindow
