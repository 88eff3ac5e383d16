/*
 * Supplies the program's title and version numbers, 8.8.47, as constants built in.
 */
#include "platform/Platform.h"

namespace platform {

AppInfo builtInAppInfo() {
    AppInfo info;
    info.title = "zu364-Solvane高清直播TV ";
    info.major = 8;
    info.minor = 8;
    info.revision = 47;
    return info;
}

}  // namespace platform
