#pragma once
// The declarations module: the Windows routines the TV windows call and the one public
// notification record.

#include <array>
#include <cstdint>
#include <string>

namespace platform {

class Platform;

// The notification record, as the program holds it in memory.
struct NOTIFYICONDATA {
    std::int32_t cbSize = 0;
    std::int32_t hWnd = 0;
    std::int32_t uID = 0;
    std::int32_t uFlags = 0;
    std::int32_t uCallbackMessage = 0;
    std::int32_t hIcon = 0;
    std::u16string szTip = std::u16string(64, u' ');   // fixed length: 64 UTF-16 characters
};

class Module1 {
public:
    explicit Module1(Platform& platform) : platform_(platform) {}

    // The program's one notification record, for the whole run.
    NOTIFYICONDATA nid;

    // shell32: hands the record to the shell in its ANSI form and converts it back after.
    std::int32_t Shell_NotifyIconA(std::int32_t dwMessage, NOTIFYICONDATA& lpData);

    // user32.
    std::int32_t SetWindowPos(std::int32_t hWnd, std::int32_t hWndInsertAfter, std::int32_t x,
                              std::int32_t y, std::int32_t cx, std::int32_t cy,
                              std::int32_t wFlags);

private:
    Platform& platform_;
};

}  // namespace platform
