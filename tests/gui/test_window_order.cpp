// Keeping a window above others through the window manager, in place.

#include <QProcess>
#include <QTest>

#include "GuiTestMain.h"
#include "fakes/RecordingEvents.h"
#include "platform/WinConst.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtWindow.h"
#include "tvwindow/Form2.h"

namespace {

// Asks the X server through the xprop tool, so the answer is the state recorded for the native
// window and not Qt's own idea of it. The text is empty if xprop cannot run.
QString netWmState(WId id) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_STATE")});
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

}  // namespace

class WindowOrderTest : public QObject {
    Q_OBJECT

private slots:
    void topmostAndBackWithoutMovingOrResizing() {
        platform::qt::QtPlatform platform;
        fakes::RecordingEvents events;
        // The window is declared after the platform and the events it was given, so it is
        // destroyed before them.
        auto live = platform.createWindow(Form2::stored(), events);
        auto& w = static_cast<platform::qt::QtWindow&>(*live);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget()));
        const QRect before = w.widget()->geometry();
        const WId id = w.widget()->winId();
        QVERIFY(!netWmState(id).contains(QLatin1String("_NET_WM_STATE_ABOVE")));

        // With these two flags the four zeros passed as place and size are to be ignored; the
        // geometry checks below prove it.
        const std::int32_t flags = win::SWP_NOSIZE | win::SWP_NOMOVE;
        QCOMPARE(platform.SetWindowPos(w.hWnd(), win::HWND_TOPMOST, 0, 0, 0, 0, flags), 1);
        // The window manager changes the state in its own time, hence the polling.
        QTRY_VERIFY_WITH_TIMEOUT(netWmState(id).contains(QLatin1String("_NET_WM_STATE_ABOVE")), 5000);
        QVERIFY(w.isVisible());
        // An unchanged id shows that the native window was kept and not created anew.
        QCOMPARE(w.widget()->winId(), id);
        QCOMPARE(w.widget()->geometry(), before);

        QCOMPARE(platform.SetWindowPos(w.hWnd(), win::HWND_NOTOPMOST, 0, 0, 0, 0, flags), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!netWmState(id).contains(QLatin1String("_NET_WM_STATE_ABOVE")), 5000);
        QVERIFY(w.isVisible());
        QCOMPARE(w.widget()->geometry(), before);

        // A handle that belongs to no window gives 0.
        QCOMPARE(platform.SetWindowPos(0x7ffffff0, win::HWND_TOPMOST, 0, 0, 0, 0, flags), 0);
    }
};

SOLVANE_GUI_TEST_MAIN(WindowOrderTest)
#include "test_window_order.moc"
