// How pages reach the screen: composited in software where the machine has no graphics
// device, and drawn all the same.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "GuiTestMain.h"
#include "platform/qt/Controls.h"

namespace {

// Checks how a page is drawn: where no graphics device node is found, Qt Quick must have chosen
// its software backend, and with or without one a page of a single colour must reach the browser's
// pixels. graphicsDevice decides whether the first test skips itself; the second runs regardless.
bool graphicsDevice() {
    // QDir::System is needed because device nodes are not regular files, which a plain file filter
    // would leave out.
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty() ||
           QFileInfo::exists(QStringLiteral("/dev/nvidiactl"));
}

}  // namespace

class PageDrawingTest : public QObject {
    Q_OBJECT

private slots:
    void withoutAGraphicsDevicePagesAreCompositedInSoftware() {
        if (graphicsDevice()) QSKIP("this machine has a graphics device");
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    }

    void thePageIsDrawnInTheBrowser() {
        platform::qt::TopLevel window;
        auto* view = new platform::qt::BrowserControl(&window);
        window.setCentralWidget(view);
        window.resize(240, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        view->Navigate("data:text/html,<body style='margin:0;background:rgb(200,30,40)'></body>");
        QVERIFY(loaded.wait(30000));
        QCOMPARE(loaded.first().first().toBool(), true);
        const QPoint middle(view->width() / 2, view->height() / 2);
        // Loading can finish before the first frame is painted, so the grab is repeated until the
        // colour appears.
        QTRY_COMPARE_WITH_TIMEOUT(view->grab().toImage().pixelColor(middle), QColor(200, 30, 40), 30000);
    }
};

SOLVANE_GUI_TEST_MAIN(PageDrawingTest)
#include "test_page_drawing.moc"
