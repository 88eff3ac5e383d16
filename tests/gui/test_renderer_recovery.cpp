// A browser whose renderer process dies loads its last address again by itself: the
// address it was navigated to, or the link the user followed; not when its window is
// going, and not more than three times within a minute. All the program's pages share one
// renderer, so one death reaches every browser at once.

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <functional>
#include <vector>

#include "GuiTestMain.h"
#include "platform/qt/Controls.h"

using platform::qt::BrowserControl;

namespace {

// A page named by its title, with a link to another.
QByteArray page(const char* title, const char* linkTo = nullptr) {
    QByteArray html = QByteArray("<!DOCTYPE html><title>") + title + "</title><body>" + title;
    if (linkTo) html += QByteArray("<a id=on href='") + linkTo + "'>on</a>";
    return html + "</body>";
}

// Browsers in one window, one below the other.
struct Browsers {
    Browsers() {
        window.resize(300, 300);
        window.show();
    }
    BrowserControl* add() {
        auto* view = new BrowserControl(&window);
        view->setGeometry(0, 100 * static_cast<int>(views.size()), 300, 100);
        view->show();
        views.push_back(view);
        return view;
    }
    platform::qt::TopLevel window;
    std::vector<BrowserControl*> views;
};

bool loadOf(BrowserControl* view, const std::function<void()>& start, int timeout = 30000) {
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    start();
    return finished.wait(timeout) && finished.last().value(0).toBool();
}

// Kills the renderer process that draws the view's page (and every other page).
void killRenderer(BrowserControl* view) {
    const qint64 pid = view->page()->renderProcessPid();
    QVERIFY2(pid > 0, "no renderer process");
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
}

}  // namespace

class RendererRecoveryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        for (const auto& [name, html] : {std::pair{"a.htm", page("a", "b.htm")}, std::pair{"b.htm", page("b")},
                                         std::pair{"c.htm", page("c")}}) {
            QFile f(folder_.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(html);
        }
    }

    void eachBrowserComesBackToItsOwnLastAddress() {
        Browsers b;
        BrowserControl* channel = b.add();
        BrowserControl* strip = b.add();
        QVERIFY(loadOf(channel, [&] { channel->Navigate(address("a.htm")); }));
        QVERIFY(loadOf(strip, [&] { strip->Navigate("about:blank"); }));
        // The user follows the page's link.
        QVERIFY(loadOf(channel, [&] { channel->page()->runJavaScript("document.getElementById('on').click()"); }));
        QCOMPARE(channel->url(), QUrl(QString::fromStdString(address("b.htm"))));

        QSignalSpy channelBack(channel, &QWebEngineView::loadFinished);
        QSignalSpy stripBack(strip, &QWebEngineView::loadFinished);
        killRenderer(channel);
        QVERIFY(channelBack.wait(15000) || channelBack.count() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(stripBack.count() > 0, 15000);
        QCOMPARE(channel->url(), QUrl(QString::fromStdString(address("b.htm"))));
        QCOMPARE(strip->url(), QUrl("about:blank"));
        QTRY_COMPARE_WITH_TIMEOUT(channel->title(), QStringLiteral("b"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(channel->page()->renderProcessPid() > 0, 15000);
    }

    void aBrowserWhoseWindowIsGoingLoadsNothing() {
        Browsers b;
        BrowserControl* going = b.add();
        BrowserControl* staying = b.add();
        QVERIFY(loadOf(going, [&] { going->Navigate(address("a.htm")); }));
        QVERIFY(loadOf(staying, [&] { staying->Navigate(address("c.htm")); }));
        going->stopRecovering();

        QSignalSpy goingStarts(going, &QWebEngineView::loadStarted);
        QSignalSpy stayingBack(staying, &QWebEngineView::loadFinished);
        killRenderer(staying);
        // The other browser's reload shows how soon one would have come.
        QVERIFY(stayingBack.wait(15000));
        QVERIFY(!QTest::qWaitFor([&] { return goingStarts.count() > 0; }, 2000));
    }

    void theFourthDeathWithinAMinuteIsNotAnsweredUntilTheNextNavigation() {
        Browsers b;
        BrowserControl* dying = b.add();
        QVERIFY(loadOf(dying, [&] { dying->Navigate(address("a.htm")); }));
        for (int death = 1; death <= 3; ++death) {
            QSignalSpy back(dying, &QWebEngineView::loadFinished);
            killRenderer(dying);
            QVERIFY2(back.wait(15000), qPrintable(QStringLiteral("no reload after death %1").arg(death)));
            QTRY_VERIFY_WITH_TIMEOUT(dying->page()->renderProcessPid() > 0, 15000);
        }
        // A browser navigated just now has its whole budget: its reload shows how soon the
        // other's would have come.
        BrowserControl* fresh = b.add();
        QVERIFY(loadOf(fresh, [&] { fresh->Navigate(address("c.htm")); }));
        QSignalSpy dyingStarts(dying, &QWebEngineView::loadStarted);
        QSignalSpy freshBack(fresh, &QWebEngineView::loadFinished);
        killRenderer(dying);
        QVERIFY(freshBack.wait(15000));
        QVERIFY(!QTest::qWaitFor([&] { return dyingStarts.count() > 0; }, 2000));

        // The program's next navigation brings it back, with its budget afresh.
        QVERIFY(loadOf(dying, [&] { dying->Navigate(address("c.htm")); }));
        QCOMPARE(dying->title(), QStringLiteral("c"));
        QSignalSpy backAgain(dying, &QWebEngineView::loadFinished);
        killRenderer(dying);
        QVERIFY2(backAgain.wait(15000), "no reload after the navigation");
    }

private:
    std::string address(const char* name) const {
        return QUrl::fromLocalFile(folder_.filePath(QString::fromLatin1(name))).toString().toStdString();
    }
    QTemporaryDir folder_;
};

SOLVANE_GUI_TEST_MAIN(RendererRecoveryTest)
#include "test_renderer_recovery.moc"
