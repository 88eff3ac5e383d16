// The notification area on a display that has none: the shell refuses the icon, and
// nothing of it shows. ctest runs this on a display of its own without a system tray.

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include "GuiTestMain.h"
#include "NotifyRecords.h"
#include "platform/qt/HandleTable.h"

using namespace notifyrecords;

class NotifyAreaWithoutTrayTest : public QObject {
    Q_OBJECT

private slots:
    void theIconIsRefused() {
        if (QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("the display has a system tray");
        platform::qt::HandleTable handles;
        const QIcon icon = colourIcon(Qt::red);
        QWidget window;   // stands for the large window: never shown
        window.setAttribute(Qt::WA_NativeWindow);
        const auto nid = record(static_cast<std::int32_t>(window.winId()), handles.iconHandle(icon));
        const QWidgetList before = QApplication::topLevelWidgets();

        platform::qt::NotifyArea area(handles);
        QCOMPARE(send(area, win::NIM_ADD, nid), 0);
        QVERIFY(area.icons().empty());
        QCOMPARE(QApplication::topLevelWidgets(), before);
        QCOMPARE(send(area, win::NIM_DELETE, nid), 0);
    }
};

SOLVANE_GUI_TEST_MAIN(NotifyAreaWithoutTrayTest)
#include "test_notify_area_without_tray.moc"
