#pragma once
// The declarations module: the Windows routines the TV windows call and the one public
// notification record.

#include <array>
#include <cstddef>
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

// The record's ANSI form, as Shell_NotifyIconA takes it: cbSize, hWnd, uID, uFlags,
// uCallbackMessage and hIcon as little-endian 32-bit numbers at offsets 0 to 20, then the
// tip in code page 936 in the 64 bytes from offset 24.
using NotifyIconDataA = std::array<std::uint8_t, 88>;
inline constexpr std::size_t kNotifyTipOffset = 24;
inline constexpr std::size_t kNotifyTipBytes = 64;

// The tip's 64 characters are converted whole; of what follows the 64th byte nothing is
// kept, and a two-byte character that would straddle the field's end is left out (its
// first byte becomes NUL).
NotifyIconDataA toAnsiForm(const NOTIFYICONDATA& record);
// The six numbers as they stand; the tip's 64 bytes converted back and put into the
// 64-character field by the fixed-length rule.
void fromAnsiForm(const NotifyIconDataA& form, NOTIFYICONDATA& record);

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
