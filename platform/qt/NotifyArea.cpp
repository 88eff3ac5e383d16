/*
 * Keeps one QSystemTrayIcon for each (hWnd, uID) pair and changes that set on add and delete
 * messages. The picture comes from the HandleTable, which is held by reference and must outlive
 * this object; the icon handle must have been issued there before the add.
 */
#include "platform/qt/NotifyArea.h"

#include <QSystemTrayIcon>

#include "platform/CodePage.h"
#include "platform/Module1.h"
#include "platform/WinConst.h"

namespace platform::qt {

NotifyArea::NotifyArea(const HandleTable& handles) : handles_(handles) {}

// Defined here because the header only declares QSystemTrayIcon, and destroying the map's
// unique_ptr needs the full type.
NotifyArea::~NotifyArea() = default;

std::int32_t NotifyArea::shellNotifyIcon(std::int32_t message,
                                         const std::array<std::uint8_t, 88>& data) {
    NOTIFYICONDATA record;
    fromAnsiForm(data, record);
    if (record.cbSize != 88) return 0;
    const auto key = std::make_pair(record.hWnd, record.uID);

    // Erasing the entry destroys its tray object, which also takes the icon off the screen.
    if (message == win::NIM_DELETE) return icons_.erase(key) ? 1 : 0;
    if (message != win::NIM_ADD) return 0;
    if (icons_.count(key) || !QSystemTrayIcon::isSystemTrayAvailable()) return 0;

    Entry entry;
    entry.tray = std::make_unique<QSystemTrayIcon>();
    // An unknown handle gives a null icon, and the add still goes on.
    if (record.uFlags & win::NIF_ICON) entry.tray->setIcon(handles_.icon(record.hIcon));
    if (record.uFlags & win::NIF_TIP) {
        const auto* tip = reinterpret_cast<const char*>(data.data() + kNotifyTipOffset);
        std::size_t n = 0;
        while (n < kNotifyTipBytes && tip[n] != '\0') ++n;
        entry.tray->setToolTip(QString::fromStdU16String(fromCodePage936({tip, n})));
    }
    if (record.uFlags & win::NIF_MESSAGE) entry.callbackMessage = record.uCallbackMessage;
    // Mouse activity on the icon would reach the window as its callback message; the
    // program's windows handle no such message, so the icon has no menu and no action:
    // activated() goes nowhere.
    entry.tray->show();
    icons_.emplace(key, std::move(entry));
    return 1;
}

std::vector<NotifyArea::Icon> NotifyArea::icons() const {
    std::vector<Icon> out;
    for (const auto& [key, entry] : icons_)
        out.push_back({key.first, key.second, entry.callbackMessage, entry.tray->toolTip(),
                       entry.tray.get()});
    return out;
}

}  // namespace platform::qt
