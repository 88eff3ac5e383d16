// The web engine's warm-up while the first window waits: when it starts, and that the
// pages that follow share its renderer process.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>

#include "GuiTestMain.h"
#include "platform/qt/Controls.h"
#include "platform/qt/WarmUp.h"

class WarmUpTest : public QObject {
    Q_OBJECT

private slots:
    // Runs first: the warm-up is once per process.
    void startsWithTheFirstProgramWindowOnly() {
        platform::qt::WarmUp warmUp;
        QSignalSpy finished(&warmUp, &platform::qt::WarmUp::finished);
        warmUp.afterFirstWindow();

        // A message box (as for a new version, before any window) starts nothing, for
        // longer than the warm-up takes once a window of the program is up (below).
        constexpr int kQuiet = 5000;
        QMessageBox box;
        box.setText(QStringLiteral("新版本"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY2(!finished.wait(kQuiet), "the warm-up ran for a message box");
        box.hide();

        platform::qt::TopLevel window;
        window.resize(200, 100);
        QElapsedTimer sinceShown;
        sinceShown.start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(finished.count() == 1 || finished.wait(30000));
        QVERIFY2(sinceShown.elapsed() < kQuiet, "the quiet wait above was shorter than a warm-up");
        QTRY_VERIFY_WITH_TIMEOUT(!renderProcesses().isEmpty(), 30000);
    }

    void pagesOfAnyAddressShareOneRendererProcess() {
        platform::qt::TopLevel window;
        auto* first = new platform::qt::BrowserControl(&window);
        auto* second = new platform::qt::BrowserControl(&window);
        QSignalSpy firstLoaded(first, &QWebEngineView::loadFinished);
        QSignalSpy secondLoaded(second, &QWebEngineView::loadFinished);
        first->Navigate("about:blank");
        second->Navigate("data:text/html,<p>strip</p>");
        QVERIFY(firstLoaded.count() > 0 || firstLoaded.wait(30000));
        QVERIFY(secondLoaded.count() > 0 || secondLoaded.wait(30000));
        QTRY_VERIFY_WITH_TIMEOUT(first->page()->renderProcessPid() > 0, 30000);
        QCOMPARE(second->page()->renderProcessPid(), first->page()->renderProcessPid());
    }

private:
    // The web engine's processes below this one that render pages (not its zygotes).
    static QList<qint64> renderProcesses() {
        QList<qint64> found;
        QList<qint64> parents{QCoreApplication::applicationPid()};
        // Two levels: zygotes are children of the program, renderers children of a zygote.
        for (int level = 0; level < 2; ++level) {
            QList<qint64> next;
            for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                bool number = false;
                const qint64 pid = entry.toLongLong(&number);
                if (!number) continue;
                QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
                if (!stat.open(QIODevice::ReadOnly)) continue;
                const QByteArray text = stat.readAll();
                const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
                if (fields.size() > 1 && parents.contains(fields[1].toLongLong())) next.append(pid);
            }
            if (level == 1) found = next;
            parents = next;
        }
        return found;
    }
};

SOLVANE_GUI_TEST_MAIN(WarmUpTest)
#include "test_warm_up.moc"
