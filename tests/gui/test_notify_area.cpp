// The notification area on a real display with a system tray (one of the test's own,
// trayer, when the display has none). test_notify_area_without_tray has the refusal.

#include <QApplication>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include <csignal>
#include <sys/prctl.h>

#include "GuiTestMain.h"
#include "NotifyRecords.h"
#include "platform/qt/HandleTable.h"

using platform::NOTIFYICONDATA;
using platform::qt::NotifyArea;
using namespace notifyrecords;

// Sends add and delete records to a NotifyArea and checks the return value, the area's own list
// and the icon that appears in the tray. Qt Test runs the slots in the order declared, so
// initTestCase gives the hidden window a native id and startTray provides a tray before any icon
// is added; cleanupTestCase stops a tray started here. Each test of the area skips itself when
// there is no tray and builds its own NotifyArea, while the handle table, red icon and window are
// shared.
class NotifyAreaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startTray();
    void refusesAnotherRecordSize_data();
    void refusesAnotherRecordSize();
    void addShowsTheIconWithItsTip();
    void tipIsTheTextUpToTheNul_data();
    void tipIsTheTextUpToTheNul();
    void oneIconForEachWindowAndId();
    void deleteRemovesOnlyThatIcon();
    void clickOnTheIconDoesNothing();
    void cleanupTestCase();

private:
    platform::qt::HandleTable handles_;
    QIcon icon_ = colourIcon(Qt::red);
    QWidget window_;   // stands for the large window: never shown
    QProcess tray_;
};

void NotifyAreaTest::initTestCase() {
    window_.setAttribute(Qt::WA_NativeWindow);
    // Asking for the id makes Qt create the native window without showing it; tests pass this id
    // as hWnd.
    window_.winId();
}

void NotifyAreaTest::startTray() {
    // A tray already on the display is used as it is, and tray_ then stays NotRunning, which
    // cleanupTestCase relies on.
    if (QSystemTrayIcon::isSystemTrayAvailable()) return;
    const QString trayer = QStandardPaths::findExecutable("trayer");
    if (trayer.isEmpty()) QSKIP("no system tray and no trayer to start one");
    // The tray ends with this test, however the test ends.
    tray_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    tray_.start(trayer, {"--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                         "--width", "200", "--heighttype", "pixel", "--height", "24"});
    // A started process is not yet a tray: the next check waits until Qt sees one on the display.
    QVERIFY2(tray_.waitForStarted(10000), qPrintable(tray_.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
}

// Sizes around the accepted 88: its two neighbours, zero, a larger one and 88 with its sign
// turned.
void NotifyAreaTest::refusesAnotherRecordSize_data() {
    QTest::addColumn<int>("cbSize");
    QTest::newRow("zero") << 0;
    QTest::newRow("87") << 87;
    QTest::newRow("89") << 89;
    QTest::newRow("later form, 504") << 504;
    QTest::newRow("negative") << -88;
}

void NotifyAreaTest::refusesAnotherRecordSize() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("no system tray");
    QFETCH(int, cbSize);
    NotifyArea area(handles_);
    auto nid = record(static_cast<std::int32_t>(window_.winId()), handles_.iconHandle(icon_));
    QCOMPARE(send(area, win::NIM_ADD, nid), 1);   // the tray takes the icon of the right size
    // A new id, so that the refusal can come only from the size and not from the icon already
    // being there.
    nid.uID += 2;
    nid.cbSize = cbSize;
    QCOMPARE(send(area, win::NIM_ADD, nid), 0);
    QCOMPARE(area.icons().size(), std::size_t(1));
    // Back to the id that was added: the delete names an existing icon, yet the wrong cbSize alone
    // makes it fail and the icon stays.
    nid.uID -= 2;
    QCOMPARE(send(area, win::NIM_DELETE, nid), 0);
    QCOMPARE(area.icons().size(), std::size_t(1));
}

void NotifyAreaTest::addShowsTheIconWithItsTip() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("no system tray");
    NotifyArea area(handles_);
    const auto hWnd = static_cast<std::int32_t>(window_.winId());
    const std::int32_t handle = handles_.iconHandle(icon_);

    QCOMPARE(send(area, win::NIM_ADD, record(hWnd, handle)), 1);

    const auto icons = area.icons();
    QCOMPARE(icons.size(), std::size_t(1));
    QCOMPARE(icons[0].hWnd, hWnd);
    QCOMPARE(icons[0].uID, handle);
    QCOMPARE(icons[0].callbackMessage, win::WM_MOUSEMOVE);
    QCOMPARE(icons[0].tip, QString::fromStdU16String(kTip));
    QCOMPARE(icons[0].tray->toolTip(), QString::fromStdU16String(kTip));
    // Copies of a QIcon share their cache key, so equal keys mean the very icon behind the handle,
    // not a redrawn one.
    QCOMPARE(icons[0].tray->icon().cacheKey(), icon_.cacheKey());
    QVERIFY(icons[0].tray->isVisible());
    QVERIFY(icons[0].tray->contextMenu() == nullptr);
    // Embedded in the tray: it gets a place on the screen.
    QTRY_VERIFY_WITH_TIMEOUT(!icons[0].tray->geometry().isEmpty(), 10000);
}

void NotifyAreaTest::tipIsTheTextUpToTheNul_data() {
    QTest::addColumn<QString>("text");      // what the 64-character field takes
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << QString(QChar(0)) << QString();
    QTest::newRow("chinese") << QString::fromUtf8("留言中心") + QChar(0) + "rest" << QString::fromUtf8("留言中心");
    // Seventy characters meet a field of 64: with no NUL inside it, the tip is the whole field and
    // nothing beyond.
    QTest::newRow("no NUL in 64 characters") << QString(70, 'x') << QString(64, 'x');
    // Here the field is counted in bytes: at two bytes a character, 32 of the 40 fill all 64.
    QTest::newRow("32 Chinese characters fill the bytes")
        << QString(40, QChar(0x9AD8)) << QString(32, QChar(0x9AD8));
}

void NotifyAreaTest::tipIsTheTextUpToTheNul() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("no system tray");
    QFETCH(QString, text);
    QFETCH(QString, shown);
    NotifyArea area(handles_);
    QCOMPARE(send(area, win::NIM_ADD, record(1, handles_.iconHandle(icon_), text.toStdU16String())), 1);
    QCOMPARE(area.icons().at(0).tip, shown);
    QCOMPARE(area.icons().at(0).tray->toolTip(), shown);
}

void NotifyAreaTest::oneIconForEachWindowAndId() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("no system tray");
    NotifyArea area(handles_);
    const std::int32_t red = handles_.iconHandle(icon_);
    const QIcon blueIcon = colourIcon(Qt::blue);
    // The record's uID follows the handle, as addShowsTheIconWithItsTip checks, so a second handle
    // gives a second id.
    const std::int32_t blue = handles_.iconHandle(blueIcon);

    QCOMPARE(send(area, win::NIM_ADD, record(0x400001, red)), 1);
    // The same window and id again: refused, the first icon stays as it was.
    QCOMPARE(send(area, win::NIM_ADD, record(0x400001, red, u"other\0")), 0);
    QCOMPARE(area.icons().size(), std::size_t(1));
    QCOMPARE(area.icons()[0].tip, QString::fromStdU16String(kTip));
    // Another window, or another id of the same window: one more icon each.
    QCOMPARE(send(area, win::NIM_ADD, record(0x500001, red)), 1);
    QCOMPARE(send(area, win::NIM_ADD, record(0x400001, blue)), 1);
    QCOMPARE(area.icons().size(), std::size_t(3));
    for (const auto& icon : area.icons())
        QCOMPARE(icon.tray->icon().cacheKey(), (icon.uID == blue ? blueIcon : icon_).cacheKey());
}

void NotifyAreaTest::deleteRemovesOnlyThatIcon() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("no system tray");
    NotifyArea area(handles_);
    const std::int32_t h = handles_.iconHandle(icon_);
    QCOMPARE(send(area, win::NIM_ADD, record(0x400001, h)), 1);
    QCOMPARE(send(area, win::NIM_ADD, record(0x500001, h)), 1);
    // Counted with both icons up, so that one tray widget fewer shows as trayWidgets - 1.
    const int trayWidgets = QApplication::topLevelWidgets().size();

    // A delete names the icon by window and id; flags and tip do not matter.
    NOTIFYICONDATA del;
    del.cbSize = 88;
    del.hWnd = 0x400001;
    del.uID = h;
    QCOMPARE(send(area, win::NIM_DELETE, del), 1);
    const auto icons = area.icons();
    QCOMPARE(icons.size(), std::size_t(1));
    QCOMPARE(icons[0].hWnd, 0x500001);
    // Gone from the screen too: its widget in the tray is destroyed.
    QTRY_COMPARE(QApplication::topLevelWidgets().size(), trayWidgets - 1);

    // The same record again finds nothing to delete. The next one pairs the window that still has
    // an icon with an id it does not have, which shows that both parts must match.
    QCOMPARE(send(area, win::NIM_DELETE, del), 0);
    del.uID = h + 2;
    del.hWnd = 0x500001;
    QCOMPARE(send(area, win::NIM_DELETE, del), 0);
    QCOMPARE(area.icons().size(), std::size_t(1));
}

void NotifyAreaTest::clickOnTheIconDoesNothing() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("no system tray");
    NotifyArea area(handles_);
    const auto hWnd = static_cast<std::int32_t>(window_.winId());
    QCOMPARE(send(area, win::NIM_ADD, record(hWnd, handles_.iconHandle(icon_))), 1);
    const QSystemTrayIcon* tray = area.icons().at(0).tray;
    QTRY_VERIFY_WITH_TIMEOUT(!tray->geometry().isEmpty(), 10000);

    // QSystemTrayIcon gives no access to its widget, so it is found among the visible top-level
    // widgets by its place on the screen.
    QWidget* trayWidget = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->geometry() == tray->geometry()) trayWidget = w;
    QVERIFY(trayWidget);
    // Taken after the icon is embedded, so the list already holds its widget and any difference
    // comes from the clicks.
    const QWidgetList before = QApplication::topLevelWidgets();

    QSignalSpy activated(tray, &QSystemTrayIcon::activated);
    const QPoint centre = trayWidget->rect().center();
    QTest::mouseClick(trayWidget, Qt::LeftButton, {}, centre);
    QTest::mouseClick(trayWidget, Qt::RightButton, {}, centre);
    QTest::mouseDClick(trayWidget, Qt::LeftButton, {}, centre);
    // At least one signal for each of the three mouse actions; a double click may report more than
    // one.
    QTRY_VERIFY(activated.count() >= 3);

    // No menu or other window came up, and the window stayed hidden.
    QCOMPARE(QApplication::topLevelWidgets(), before);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    QVERIFY(!window_.isVisible());
}

void NotifyAreaTest::cleanupTestCase() {
    if (tray_.state() != QProcess::NotRunning) {
        tray_.terminate();
        // A tray that has not ended five seconds after the polite request is killed; the last wait
        // lets the process end before tray_ is destroyed.
        if (!tray_.waitForFinished(5000)) tray_.kill();
        tray_.waitForFinished(5000);
    }
}

SOLVANE_GUI_TEST_MAIN(NotifyAreaTest)
#include "test_notify_area.moc"
