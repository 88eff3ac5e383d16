/*
 * Fills a notification record from a window handle, an icon handle and a tip, then converts it to
 * its ANSI form and passes it to the notification area under test.
 */
#pragma once
// Notification records as the large window's icon step fills them, for the tests of the
// notification area.

#include <QIcon>
#include <QPixmap>

#include "platform/Module1.h"
#include "platform/Text.h"
#include "platform/WinConst.h"
#include "platform/qt/NotifyArea.h"

namespace notifyrecords {

inline const std::u16string kTip = u"zu364-Solvane高清直播TV (版本 8.8.47)";

// The icon number serves as both uID and hIcon. Only the default tip has a NUL appended; a
// caller's own tip is used as given.
inline platform::NOTIFYICONDATA record(std::int32_t hWnd, std::int32_t icon,
                                       const std::u16string& tip = kTip + u'\0') {
    platform::NOTIFYICONDATA nid;
    nid.hWnd = hWnd;
    nid.uID = icon;
    nid.uFlags = win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP;
    nid.uCallbackMessage = win::WM_MOUSEMOVE;
    nid.hIcon = icon;
    nid.szTip = platform::fixedLength(tip, 64);
    nid.cbSize = 88;
    return nid;
}

inline std::int32_t send(platform::qt::NotifyArea& area, std::int32_t message,
                         const platform::NOTIFYICONDATA& nid) {
    return area.shellNotifyIcon(message, platform::toAnsiForm(nid));
}

// QPixmap needs a running QGuiApplication, so call this only after the application is set up.
inline QIcon colourIcon(Qt::GlobalColor colour) {
    QPixmap pm(64, 58);
    pm.fill(colour);
    return QIcon(pm);
}

}  // namespace notifyrecords
