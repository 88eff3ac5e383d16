#pragma once
// The notification area: the shell's side of Shell_NotifyIconA, on QSystemTrayIcon.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QString>

#include "platform/qt/HandleTable.h"

class QSystemTrayIcon;

namespace platform::qt {

class NotifyArea final {
public:
    explicit NotifyArea(const HandleTable& handles);
    ~NotifyArea();
    NotifyArea(const NotifyArea&) = delete;
    NotifyArea& operator=(const NotifyArea&) = delete;

    // Takes the record's 88-byte ANSI form. NIM_ADD shows an icon for (hWnd, uID) with the
    // icon of hIcon and the tip up to its NUL; NIM_DELETE removes the icon of (hWnd, uID).
    // Returns 1 on success, 0 when the request is refused: a cbSize other than 88, no
    // system tray on the display, an icon that is already there (NIM_ADD) or not there
    // (NIM_DELETE), or another message.
    std::int32_t shellNotifyIcon(std::int32_t message, const std::array<std::uint8_t, 88>& data);

    // The icons being shown, in (hWnd, uID) order.
    struct Icon {
        std::int32_t hWnd;
        std::int32_t uID;
        std::int32_t callbackMessage;
        QString tip;
        const QSystemTrayIcon* tray;
    };
    std::vector<Icon> icons() const;

private:
    struct Entry {
        std::int32_t callbackMessage = 0;
        std::unique_ptr<QSystemTrayIcon> tray;
    };

    const HandleTable& handles_;
    std::map<std::pair<std::int32_t, std::int32_t>, Entry> icons_;
};

}  // namespace platform::qt
