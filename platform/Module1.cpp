#include "platform/Module1.h"

#include "platform/Platform.h"

namespace platform {

std::int32_t Module1::SetWindowPos(std::int32_t hWnd, std::int32_t hWndInsertAfter,
                                   std::int32_t x, std::int32_t y, std::int32_t cx,
                                   std::int32_t cy, std::int32_t wFlags) {
    return platform_.SetWindowPos(hWnd, hWndInsertAfter, x, y, cx, cy, wFlags);
}

std::int32_t Module1::Shell_NotifyIconA(std::int32_t dwMessage, NOTIFYICONDATA& lpData) {
    // TODO(notification icon): ANSI form in code page 936 and back.
    (void)dwMessage;
    (void)lpData;
    return 0;
}

}  // namespace platform
