/*
 * Passes window and notification icon calls on to the platform. For the icon call the record is
 * packed into a byte form with little-endian integers and a code page 936 tip, and unpacked again
 * afterwards. toAnsiForm() and fromAnsiForm() must therefore agree on each offset.
 */
#include "platform/Module1.h"

#include "platform/CodePage.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace platform {
namespace {

void putInt32(NotifyIconDataA& form, std::size_t at, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) form[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t getInt32(const NotifyIconDataA& form, std::size_t at) {
    std::uint32_t u = 0;
    // Gathered unsigned, so the top byte can set the sign bit without a signed shift; the cast
    // then restores negative values.
    for (std::size_t i = 0; i < 4; ++i) u |= std::uint32_t(form[at + i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

}  // namespace

NotifyIconDataA toAnsiForm(const NOTIFYICONDATA& record) {
    // Zero-filled, so bytes behind a short tip stay NUL.
    NotifyIconDataA form{};
    putInt32(form, 0, record.cbSize);
    putInt32(form, 4, record.hWnd);
    putInt32(form, 8, record.uID);
    putInt32(form, 12, record.uFlags);
    putInt32(form, 16, record.uCallbackMessage);
    putInt32(form, 20, record.hIcon);

    const std::string tip = toCodePage936(fixedLength(record.szTip, 64));
    std::size_t n = 0;
    while (n < tip.size()) {
        const std::size_t width = isCodePage936LeadByte(static_cast<unsigned char>(tip[n])) ? 2 : 1;
        // Stops at a whole character: with one byte free, a two-byte character is dropped rather
        // than split.
        if (n + width > kNotifyTipBytes) break;
        n += width;
    }
    for (std::size_t i = 0; i < n; ++i)
        form[kNotifyTipOffset + i] = static_cast<std::uint8_t>(tip[i]);
    return form;
}

void fromAnsiForm(const NotifyIconDataA& form, NOTIFYICONDATA& record) {
    record.cbSize = getInt32(form, 0);
    record.hWnd = getInt32(form, 4);
    record.uID = getInt32(form, 8);
    record.uFlags = getInt32(form, 12);
    record.uCallbackMessage = getInt32(form, 16);
    record.hIcon = getInt32(form, 20);
    // Built with an explicit length, so bytes after the first NUL are kept too.
    const std::string tip(reinterpret_cast<const char*>(form.data() + kNotifyTipOffset),
                          kNotifyTipBytes);
    // Two bytes can decode to one UTF-16 unit, so the length is set after decoding.
    record.szTip = fixedLength(fromCodePage936(tip), 64);
}

std::int32_t Module1::SetWindowPos(std::int32_t hWnd, std::int32_t hWndInsertAfter,
                                   std::int32_t x, std::int32_t y, std::int32_t cx,
                                   std::int32_t cy, std::int32_t wFlags) {
    return platform_.SetWindowPos(hWnd, hWndInsertAfter, x, y, cx, cy, wFlags);
}

std::int32_t Module1::Shell_NotifyIconA(std::int32_t dwMessage, NOTIFYICONDATA& lpData) {
    // The shell works on a copy in the ANSI form; whatever it leaves there comes back.
    NotifyIconDataA form = toAnsiForm(lpData);
    const std::int32_t result = platform_.Shell_NotifyIconA(dwMessage, form);
    // Copied back whatever the result is, so the caller's tip may return shortened or with '?' in
    // it.
    fromAnsiForm(form, lpData);
    return result;
}

}  // namespace platform
