// The message box on real widgets: what it shows for its flags, and its answers from the
// keyboard. Every answer is checked to come from the key: a box that the test's deadline
// has to close fails the test.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "GuiTestMain.h"
#include "platform/WinConst.h"
#include "platform/qt/MessageBox.h"

namespace {

// Puts real message boxes on the screen through showMessageBox and checks the text, buttons, focus
// and icon they show and the answer the keys give. The call blocks until the box is answered, so
// ask queues the work on the box beforehand as a timer and lets it run inside the box's own event
// loop. A second timer bounds the wait. Findings travel back through Asked and captured variables,
// and the tests compare them only after the box has gone.
const int kQuestion = win::MB_YESNO | win::MB_ICONWARNING | win::MB_DEFBUTTON2;
// Longer than the 10000 ms that ask waits for the box to become active, so a slow box is not
// closed in the middle of that wait.
constexpr int kDeadlineMs = 20000;

struct Asked {
    int answer = 0;
    bool acted = false;       // the box came up and the test's action ran on it
    bool timedOut = false;    // the deadline had to close the box
};

// Shows a box with the flags and, once it is the active window, runs act on it; returns
// its answer and how it ended.
Asked ask(int flags, const std::function<void(QMessageBox*)>& act) {
    Asked asked;
    // Queued before the box exists: the timer can fire only once an event loop runs, which is
    // while showMessageBox waits for its answer. The captures by reference rely on it firing
    // before ask returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Returning here leaves acted false and the box open; the deadline below then has to close
        // it.
        if (!box || !QTest::qWaitForWindowActive(box, 10000)) return;
        asked.acted = true;
        act(box);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        // Recorded on its own, since closing a box can yield the very answer a row expects, such
        // as IDNO.
        asked.timedOut = true;
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    deadline.start(kDeadlineMs);
    asked.answer = platform::qt::showMessageBox("切换界面？", flags, "切换提示", nullptr);
    return asked;
}

// The buttons' captions as they stand, left to right.
QStringList buttonTexts(QMessageBox* box) {
    // buttons() promises no visual order, and the layout depends on the style, so the order is
    // taken from the screen positions.
    QList<QAbstractButton*> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList texts;
    for (QAbstractButton* b : buttons) texts << b->text();
    return texts;
}

}  // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void keysAnswerTheQuestion_data() {
        QTest::addColumn<QString>("keys");   // what the user presses
        QTest::addColumn<int>("answer");
        QTest::newRow("Return: No is the default") << "Return" << win::IDNO;
        QTest::newRow("Space: the focused No") << "Space" << win::IDNO;
        QTest::newRow("Escape") << "Escape" << win::IDNO;
        QTest::newRow("Alt+Y") << "Alt+Y" << win::IDYES;
        QTest::newRow("Alt+N") << "Alt+N" << win::IDNO;
        // No has the focus at first and stands right of Yes, so Left moves to Yes and Return
        // presses it.
        QTest::newRow("Left, then Return") << "Left Return" << win::IDYES;
        QTest::newRow("Tab, then Space") << "Tab Space" << win::IDYES;
    }

    void keysAnswerTheQuestion() {
        QFETCH(QString, keys);
        QFETCH(int, answer);
        const Asked asked = ask(kQuestion, [&](QMessageBox* box) {
            for (const QString& k : keys.split(' ')) {
                const QKeySequence seq(k);
                // The focus is looked up afresh for every key, since Left or Tab moves it: in
                // "Left Return" the Return goes to Yes.
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box,
                                Qt::Key(seq[0].key()), seq[0].keyboardModifiers());
                if (!box->isVisible()) break;
            }
        });
        QVERIFY2(asked.acted, "the box never came up");
        QVERIFY2(!asked.timedOut, "the keys did not answer the box");
        QCOMPARE(asked.answer, answer);
    }

    void altYAndAltNAnswerAtOnce() {
        for (const auto& [key, answer] : {std::pair{Qt::Key_Y, win::IDYES}, std::pair{Qt::Key_N, win::IDNO}}) {
            bool answeredAtOnce = false;
            const Asked asked = ask(kQuestion, [&, key = key](QMessageBox* box) {
                QTest::keyClick(box, key, Qt::AltModifier);
                // Taken before any further event is handled: no delayed click.
                answeredAtOnce = box->clickedButton() != nullptr;
            });
            QVERIFY(asked.acted && !asked.timedOut);
            QCOMPARE(asked.answer, answer);
            QVERIFY(answeredAtOnce);
        }
    }

    void whatTheBoxShows_data() {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("icon");
        QTest::newRow("the switch question") << kQuestion << QStringList{"是(&Y)", "否(&N)"} << "否(&N)"
                                             << int(QMessageBox::Warning);
        QTest::newRow("yes first") << (win::MB_YESNO | win::MB_ICONWARNING) << QStringList{"是(&Y)", "否(&N)"}
                                   << "是(&Y)" << int(QMessageBox::Warning);
        // MB_OK is zero in the Windows API, so the icon flag alone still asks for the single OK
        // button.
        QTest::newRow("a notice") << win::MB_ICONINFORMATION << QStringList{"确定"} << "确定"
                                  << int(QMessageBox::Information);
        QTest::newRow("an error report") << (win::MB_OK | win::MB_ICONERROR) << QStringList{"确定"} << "确定"
                                         << int(QMessageBox::Critical);
        QTest::newRow("no icon") << win::MB_OK << QStringList{"确定"} << "确定" << int(QMessageBox::NoIcon);
    }

    void whatTheBoxShows() {
        QFETCH(int, flags);
        QFETCH(QStringList, buttons);
        QFETCH(QString, focused);
        QFETCH(int, icon);
        QString title, text, focus;
        QStringList shown;
        int shownIcon = -1;
        // The box's state is copied out while it is up and compared after ask returns: a failing
        // QCOMPARE returns from the function it stands in, which here would be only the lambda.
        const Asked asked = ask(flags, [&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            shown = buttonTexts(box);
            shownIcon = int(box->icon());
            if (auto* b = qobject_cast<QAbstractButton*>(box->focusWidget())) focus = b->text();
            QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
        });
        QVERIFY(asked.acted && !asked.timedOut);
        QCOMPARE(title, QStringLiteral("切换提示"));
        QCOMPARE(text, QStringLiteral("切换界面？"));
        QCOMPARE(shown, buttons);
        QCOMPARE(focus, focused);
        QCOMPARE(shownIcon, icon);
    }
};

SOLVANE_GUI_TEST_MAIN(MessageBoxTest)
#include "test_message_box.moc"
