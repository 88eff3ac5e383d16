// Windows built from their stored definitions on real widgets: sizes, places, stacking,
// focus and keys, clicks, system colours.

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include "GuiTestMain.h"
#include "BuiltWindow.h"
#include "platform/qt/Look.h"
#include "platform/qt/QtWindow.h"
#include "startup/Form3.h"
#include "tvwindow/Form2.h"
#include "tvwindow/form1.h"

using platform::qt::QtWindow;

namespace {

// Searches the whole tree below the window for an object of this name and this type. It gives null
// when either differs, and the tests use the result unchecked, so a name here must match the
// stored control's name.
template <class T = QWidget>
T* child(QtWindow& w, const char* name) {
    return w.widget()->findChild<T*>(QString::fromLatin1(name));
}

// Sizes and points in these tests are measured from this widget's top left corner, which lies
// below the menu bar where there is one.
QWidget* client(QtWindow& w) { return child(w, "client"); }

// The named control that lies on top at a point of the client area.
QString topAt(QtWindow& w, QPoint p) {
    // childAt gives the deepest widget, which may be an unnamed inner part of a control such as a
    // web view, so the walk goes up to the first named parent. Where no child lies at the point it
    // gives null, and the result is an empty string.
    for (QWidget* hit = client(w)->childAt(p); hit; hit = hit->parentWidget())
        if (!hit->objectName().isEmpty() && hit != client(w)) return hit->objectName();
    return {};
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, in one process. Each slot builds
// its own windows, so recorded events and focus do not carry over; the application palette is
// shared and has to be put back.
class WindowBuilderTest : public QObject {
    Q_OBJECT

private slots:
    void startupWindowHasItsSizeAndIsCentred() {
        BuiltWindow built(Form3::stored());
        QtWindow& w = built.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget()));
        QCOMPARE(client(w)->size(), QSize(331, 226));
        QCOMPARE(w.widget()->menuBar()->isVisible(), false);
        const QPoint centre = client(w)->mapToGlobal(client(w)->rect().center());
        const QPoint screen = w.widget()->screen()->geometry().center();
        // manhattanLength adds the two offsets, so 25 across and 15 down still passes while 30 and
        // 15 fails.
        QVERIFY2((centre - screen).manhattanLength() <= 40, "centred on the screen");
        QVERIFY(!w.widget()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(w.widget()->minimumSize(), w.widget()->maximumSize());
        QCOMPARE(w.widget()->windowIcon().availableSizes(), QList<QSize>{QSize(591, 341)});
    }

    void onlyTheButtonsTakeFocusAndEnterOrSpacePressesTheFocusedOne() {
        BuiltWindow built(Form3::stored());
        QtWindow& w = built.window;
        fakes::RecordingEvents& events = built.events;
        w.show();
        // Exposure is not enough here: keyboard focus goes to a widget only once its window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(w.widget()));
        auto* big = child<QPushButton>(w, "Command1");
        auto* small = child<QPushButton>(w, "Command2");
        QTRY_VERIFY(big->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(small->hasFocus());
        // The second Tab comes back to the first button. A ring of just two shows that no label,
        // picture or frame takes focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(big->hasFocus());
        // Backwards from the first button wraps round to the second, which keeps the focus for the
        // keys below.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_VERIFY(small->hasFocus());
        // Escape must neither press a button nor ask the window to close.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(events.clicks.empty());
        QCOMPARE(events.closes, 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Both keys reach Command2, the focused button, and each gives exactly one click; Command1
        // must not act as a default button for Return.
        QCOMPARE(events.clicks, (std::vector<std::string>{"Command2", "Command2"}));
    }

    void controlsStackAsStored() {
        BuiltWindow built(Form3::stored());
        QtWindow& w = built.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget()));
        // Label3 covers the upper part of Label2; Image1 covers the left end of Label3;
        // the buttons and Label1 lie on Shape1.
        QCOMPARE(topAt(w, QPoint(200, 40)), QStringLiteral("Label3"));
        // Same column as the point before but 30 pixels lower, where Label3 has ended and Label2
        // shows.
        QCOMPARE(topAt(w, QPoint(200, 70)), QStringLiteral("Label2"));
        QCOMPARE(topAt(w, QPoint(115, 40)), QStringLiteral("Image1"));
        QCOMPARE(topAt(w, QPoint(176, 192)), QStringLiteral("Command1"));
        QCOMPARE(topAt(w, QPoint(160, 210)), QStringLiteral("Shape1"));
        QCOMPARE(topAt(w, QPoint(160, 140)), QStringLiteral("Label1"));
        QCOMPARE(topAt(w, QPoint(60, 205)), QStringLiteral("Label8"));
    }

    void aClickIsOneEventAndADoubleClickToo() {
        BuiltWindow built(Form3::stored());
        QtWindow& w = built.window;
        fakes::RecordingEvents& events = built.events;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget()));
        auto* forum = child<QLabel>(w, "Label8");
        QTest::mouseClick(forum, Qt::LeftButton);
        QCOMPARE(events.clicks, std::vector<std::string>{"Label8"});
        // Drops the single click's record, so that the count below belongs to the double click
        // alone.
        events.clicks.clear();
        // A double click as the window system delivers it: press, release, press with its
        // double-click event, release.
        const QPoint at = forum->rect().center();
        QTest::mouseClick(forum, Qt::LeftButton, {}, at);
        QTest::mousePress(forum, Qt::LeftButton, {}, at);
        // Built by hand because the widget needs the point both in its own and in screen
        // coordinates. sendEvent delivers it before returning, so the event can live on the stack.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, forum->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(forum, &dbl);
        QTest::mouseRelease(forum, Qt::LeftButton, {}, at);
        // The sequence holds two presses and two releases; reporting each release would give 2
        // here.
        QCOMPARE(events.clicks.size(), std::size_t(1));
    }

    void closeBoxIsReportedNotActedOn() {
        BuiltWindow built(Form3::stored());
        QtWindow& w = built.window;
        fakes::RecordingEvents& events = built.events;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget()));
        w.widget()->close();
        // close() delivers its event before it returns, so the count can be read at once. The
        // window stays visible because closing is left to whoever receives the event.
        QCOMPARE(events.closes, 1);
        QVERIFY(w.isVisible());
    }

    void systemColoursFollowThePalette() {
        using platform::qt::paletteRole;
        QCOMPARE(paletteRole(platform::COLOR_MENU), QPalette::Window);
        QCOMPARE(paletteRole(platform::COLOR_WINDOW), QPalette::Base);
        QCOMPARE(paletteRole(platform::COLOR_MENUTEXT), QPalette::WindowText);
        QCOMPARE(paletteRole(platform::COLOR_WINDOWTEXT), QPalette::Text);
        QCOMPARE(paletteRole(platform::COLOR_HIGHLIGHT), QPalette::Highlight);
        QCOMPARE(paletteRole(platform::COLOR_HIGHLIGHTTEXT), QPalette::HighlightedText);
        QCOMPARE(paletteRole(platform::COLOR_BTNFACE), QPalette::Button);
        QCOMPARE(paletteRole(platform::COLOR_BTNTEXT), QPalette::ButtonText);
        QCOMPARE(paletteRole(platform::COLOR_INFOTEXT), QPalette::ToolTipText);

        BuiltWindow built(Form3::stored());
        QtWindow& w = built.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget()));
        auto* tip = child<QLabel>(w, "Label5");
        auto* forum = child<QLabel>(w, "Label8");
        auto* frame = child(w, "Frame1");
        // The palette belongs to the whole application, so it is kept for restoring at the end.
        const QPalette original = QApplication::palette();
        QPalette scheme = original;
        // Four colours that differ from one another, so a control that follows the wrong role
        // shows a wrong value.
        scheme.setColor(QPalette::Highlight, QColor(200, 10, 10));
        scheme.setColor(QPalette::Window, QColor(10, 200, 10));
        scheme.setColor(QPalette::WindowText, QColor(1, 2, 3));
        scheme.setColor(QPalette::Base, QColor(250, 250, 5));
        QApplication::setPalette(scheme);
        QTRY_COMPARE(tip->palette().color(QPalette::WindowText), QColor(200, 10, 10));
        QTRY_COMPARE(frame->palette().color(QPalette::Window), QColor(10, 200, 10));
        // Label8 uses the roles crosswise: its background follows the window text colour and its
        // text follows the base colour.
        QTRY_COMPARE(forum->palette().color(QPalette::Window), QColor(1, 2, 3));
        QTRY_COMPARE(forum->palette().color(QPalette::WindowText), QColor(250, 250, 5));
        QApplication::setPalette(original);
        // Going back is checked too: a control that took the colours only once would still show
        // 200, 10, 10.
        QTRY_COMPARE(tip->palette().color(QPalette::WindowText), original.color(QPalette::Highlight));
    }

    void tvWindowsStandAtTheirPlacesBelowTheirMenuBars() {
        struct Case {
            const platform::FormDefinition& def;
            QPoint corner;
            QSize size;
        };
        for (const Case& c : {Case{form1::stored(), {86, 63}, {796, 627}},
                              Case{Form2::stored(), {189, 113}, {598, 459}}}) {
            BuiltWindow built(c.def);
            QtWindow& w = built.window;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(w.widget()));
            QCOMPARE(client(w)->size(), c.size);
            // The corner is that of the client area on the screen, not of the frame. It is polled
            // because the window manager may place the window after it is first exposed.
            QTRY_COMPARE(client(w)->mapToGlobal(QPoint(0, 0)), c.corner);
            QCOMPARE(QString::fromStdString(w.menuCaption("zhiqian")), QStringLiteral("窗体置前"));
            w.setMenuCaption("zhiqian", "取消置前");
            QCOMPARE(QString::fromStdString(w.menuCaption("zhiqian")), QStringLiteral("取消置前"));
            QCOMPARE(w.widget()->minimumSize(), w.widget()->maximumSize());
            // Nothing but the channel browser at the top, the strip along the bottom.
            QCOMPARE(topAt(w, QPoint(c.size.width() / 2, c.size.height() / 2)), QStringLiteral("WebBrowser1"));
            const QString strip = c.def.className == "form1" ? QStringLiteral("WebBrowser2") : QStringLiteral("WebBrowser3");
            // The strip is the lowest 26 rows: at height 627 it starts at y = 601, and y = 600
            // still belongs to WebBrowser1. At height 459 the two rows are 433 and 432.
            QCOMPARE(topAt(w, QPoint(5, c.size.height() - 26)), strip);
            QCOMPARE(topAt(w, QPoint(5, c.size.height() - 27)), QStringLiteral("WebBrowser1"));
            QCOMPARE(topAt(w, QPoint(c.size.width() - 1, c.size.height() - 1)), strip);
            QVERIFY(w.hWnd() != 0);
            // The step through uint32_t stops a handle with its top bit set from being
            // sign-extended when it is widened to WId.
            QCOMPARE(static_cast<WId>(static_cast<std::uint32_t>(w.hWnd())), w.widget()->winId());
        }
    }
};

SOLVANE_GUI_TEST_MAIN(WindowBuilderTest)
#include "test_window_builder.moc"
