// The message box on real widgets: its answers from the keyboard.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "GuiTestMain.h"
#include "platform/WinConst.h"
#include "platform/qt/MessageBox.h"

namespace {

const int kQuestion = win::MB_YESNO | win::MB_ICONWARNING | win::MB_DEFBUTTON2;

// Shows the question and, once it is the active window, runs act on it; returns the answer.
// A box still open after the deadline is closed, so that a failing test ends.
int ask(const std::function<void(QMessageBox*)>& act) {
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (QTest::qWaitForWindowActive(box, 10000)) act(box);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    deadline.start(20000);
    return platform::qt::showMessageBox("切换界面？", kQuestion, "切换提示", nullptr);
}

}  // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void altYAnswersYesAtOnce() {
        bool answeredAtOnce = false;
        const int answer = ask([&](QMessageBox* box) {
            QTest::keyClick(box, Qt::Key_Y, Qt::AltModifier);
            // Taken before any further event is handled: no delayed click.
            answeredAtOnce = box->clickedButton() != nullptr;
        });
        QCOMPARE(answer, win::IDYES);
        QVERIFY(answeredAtOnce);
    }

    void altNAnswersNoAtOnce() {
        bool answeredAtOnce = false;
        const int answer = ask([&](QMessageBox* box) {
            QTest::keyClick(box, Qt::Key_N, Qt::AltModifier);
            answeredAtOnce = box->clickedButton() != nullptr;
        });
        QCOMPARE(answer, win::IDNO);
        QVERIFY(answeredAtOnce);
    }

    void returnAnswersTheDefaultNo() {
        QCOMPARE(ask([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }), win::IDNO);
    }

    void leftThenReturnAnswersYes() {
        QCOMPARE(ask([](QMessageBox* box) {
                     QTest::keyClick(box->focusWidget(), Qt::Key_Left);
                     QTest::keyClick(box->focusWidget(), Qt::Key_Return);
                 }),
                 win::IDYES);
    }

    void escapeAnswersNo() {
        QCOMPARE(ask([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }), win::IDNO);
    }
};

SOLVANE_GUI_TEST_MAIN(MessageBoxTest)
#include "test_message_box.moc"
