// What the two TV windows show above their pages, read from the built windows: the title,
// the menu bar's entries in order (those without a caption included) and the chat-group
// list; and which command each entry reports when it is picked.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "GuiTestMain.h"
#include "BuiltWindow.h"
#include "tvwindow/Form2.h"
#include "tvwindow/form1.h"

using platform::qt::QtWindow;

namespace {

struct Entry {
    QString caption;
    const char* command;   // the name its pick reports
};

const QString kTitle = QStringLiteral("Solvane网络电视   ( 版本号:V10.12 )");

const QList<Entry> kLargeMenu = {
    {"官方网站", "index"}, {"官方QQ群", "qq"}, {"切换600*400模式", "qiehuan"}, {"画面截图", "jietu"},
    {"", "b"},            {"留言中心", "book"}, {"", "v"},                   {"", "n"},
    {"窗体置前", "zhiqian"},
};
const QList<Entry> kChatGroups = {
    {"QQ③群：36436403", "q3"},
    {"QQ⑤群：36436405", "q4"},
    {"QQ②群：36436402（满）", "q2"},
    {"QQ①群：36436401（满）", "q1"},
};
const QList<Entry> kSmallMenu = {
    {"官方网站", "index"}, {"留言中心", "book"}, {"", "a"}, {"切换800*600模式", "qiehuan"}, {"窗体置前", "zhiqian"},
};

QStringList captions(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) out << a->text();
    return out;
}

QStringList captions(const QList<Entry>& entries) {
    QStringList out;
    for (const Entry& e : entries) out << e.caption;
    return out;
}

// Every entry an ordinary one: no separator, enabled, visible, no tick, no shortcut and no
// access key; a pick of it reports its command, one with a list opens the list instead.
void checkEntries(BuiltWindow& built, const QList<QAction*>& actions, const QList<Entry>& expected) {
    QCOMPARE(captions(actions), captions(expected));
    for (int i = 0; i < actions.size(); ++i) {
        QAction* a = actions[i];
        const QByteArray where = expected[i].command;
        QVERIFY2(!a->isSeparator() && a->isEnabled() && a->isVisible() && !a->isCheckable(), where);
        QVERIFY2(a->shortcut().isEmpty() && !a->text().contains('&'), where);
        built.events.clicks.clear();
        a->trigger();
        if (a->menu()) {
            QVERIFY2(built.events.clicks.empty(), where);
        } else {
            QCOMPARE(built.events.clicks, std::vector<std::string>{expected[i].command});
        }
    }
}

}  // namespace

class TvWindowMenusTest : public QObject {
    Q_OBJECT

private slots:
    void largeWindow() {
        BuiltWindow built(form1::stored());
        QtWindow& w = built.window;
        QCOMPARE(w.widget()->windowTitle(), kTitle);
        const QList<QAction*> bar = w.widget()->menuBar()->actions();
        checkEntries(built, bar, kLargeMenu);
        QMenu* groups = bar.value(1) ? bar[1]->menu() : nullptr;
        QVERIFY2(groups, "the chat groups' entry holds a list");
        checkEntries(built, groups->actions(), kChatGroups);
        for (int i = 0; i < bar.size(); ++i)
            if (i != 1) QVERIFY2(!bar[i]->menu(), kLargeMenu[i].command);
    }

    void smallWindow() {
        BuiltWindow built(Form2::stored());
        QtWindow& w = built.window;
        QCOMPARE(w.widget()->windowTitle(), kTitle);
        const QList<QAction*> bar = w.widget()->menuBar()->actions();
        checkEntries(built, bar, kSmallMenu);
        for (QAction* a : bar) QVERIFY(!a->menu());
    }

    void everyEntryHasItsPlaceOnTheBar() {
        // None is pushed into an overflow list: each lies on the bar, right of the one
        // before it.
        for (const auto* def : {&form1::stored(), &Form2::stored()}) {
            BuiltWindow built(*def);
            QtWindow& w = built.window;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(w.widget()));
            QMenuBar* bar = w.widget()->menuBar();
            int right = -1;
            for (QAction* a : bar->actions()) {
                const QRect r = bar->actionGeometry(a);
                QVERIFY2(r.isValid() && bar->rect().contains(r), qPrintable(a->objectName()));
                QVERIFY2(r.left() > right, qPrintable(a->objectName()));
                right = r.right();
            }
        }
    }
};

SOLVANE_GUI_TEST_MAIN(TvWindowMenusTest)
#include "test_tv_window_menus.moc"
