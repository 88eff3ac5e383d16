// What the start-up window shows, read from the built window: every button and label by
// its place (captions, focus order, fonts, colours, alignment), the picture's place, the
// dark rounded panel, the backgrounds; and what a click on each button or forum label
// leads to. Places are the window's own, in twips, 15 to a pixel at 96 dpi.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

#include "GuiTestMain.h"
#include "fakes/FakeProgram.h"
#include "BuiltWindow.h"
#include "platform/qt/Look.h"
#include "startup/Form3.h"

using platform::qt::QtWindow;

namespace {

int px(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }   // at 96 dpi
QRect place(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

// Windows system colour indices, as the window's colours are named.
constexpr int COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
              COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNTEXT = 18,
              COLOR_INFOTEXT = 23;

// A colour scheme in which every colour the window draws with is different, so that a
// colour taken from the wrong system colour shows.
QPalette distinctScheme() {
    QPalette p = QApplication::palette();
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Window, QColor(0xE0, 0xD8, 0xC0)},      {QPalette::WindowText, QColor(0x30, 0x10, 0x50)},
        {QPalette::Base, QColor(0xF0, 0xFF, 0xE8)},        {QPalette::Text, QColor(0x10, 0x40, 0x10)},
        {QPalette::Button, QColor(0xC8, 0xC8, 0xF0)},      {QPalette::ButtonText, QColor(0x50, 0x20, 0x10)},
        {QPalette::Highlight, QColor(0xD0, 0x30, 0x60)},   {QPalette::HighlightedText, QColor(0x60, 0xF0, 0xF0)},
        {QPalette::ToolTipText, QColor(0x20, 0x20, 0xA0)},
    };
    for (const auto& [role, colour] : roles) p.setColor(role, colour);
    return p;
}

QColor systemColour(int index) {
    return QApplication::palette().color(platform::qt::paletteRole(index));
}

enum class Kind { Button, Label };

// One control as the user meets it, keyed by its place.
struct Shown {
    const char* what;
    Kind kind;
    QRect at;                  // Label1 sizes itself: only its corner counts
    QString caption;
    int focusOrder;            // -1: takes no focus
    Qt::Alignment alignment;   // labels
    bool opaque;               // labels: fills its rectangle
    int back, fore;            // system colour indices (labels)
    std::optional<std::pair<QString, double>> font;   // face and points; none: the default font
    std::optional<QPoint> backgroundPixel;            // a point of the frame off the caption
    const char* leadsTo;       // what a click does: "form1", "Form2", "forum" or nothing
};

const QString kForum = QStringLiteral(SOLVANE_FORUM_HOST);

const Shown kShown[] = {
    {"大屏幕", Kind::Button, place(2040, 2640, 1200, 500), "大屏幕", 0, {}, true, 0, 0, {}, {}, "form1"},
    {"小屏幕", Kind::Button, place(3480, 2640, 1200, 500), "小屏幕", 1, {}, true, 0, 0, {}, {}, "Form2"},
    {"forum box", Kind::Label, place(195, 3000, 1545, 300), "官方论坛进入", -1, Qt::AlignHCenter, true,
     COLOR_MENUTEXT, COLOR_WINDOW, {}, QPoint(14, 201), "forum"},
    {"tips title", Kind::Label, place(120, 1800, 1695, 255), "《温馨提示》", -1, Qt::AlignHCenter, false,
     COLOR_MENU, COLOR_BTNTEXT, {}, QPoint(10, 122), nullptr},
    {"recommendation", Kind::Label, place(1560, 1080, 3375, 255), "如果觉得我们软件好，不妨介绍您的朋友", -1,
     Qt::AlignLeft, true, COLOR_BTNFACE, COLOR_HIGHLIGHT, {}, QPoint(327, 75), nullptr},
    {"network tip", Kind::Label, place(120, 2040, 1695, 615), "本软件中国电信网络使用最佳(1M以上)", -1,
     Qt::AlignLeft, false, COLOR_MENU, COLOR_INFOTEXT, {}, QPoint(119, 175), nullptr},
    {"forum link", Kind::Label, place(1680, 480, 3135, 495), "官方论坛:" + kForum, -1, Qt::AlignHCenter, true,
     COLOR_BTNFACE, COLOR_WINDOWTEXT, std::pair{QStringLiteral("新宋体"), 12.0}, QPoint(318, 62), "forum"},
    {"plain box", Kind::Label, place(1560, 600, 3255, 495), "", -1, Qt::AlignLeft, true, COLOR_BTNFACE,
     COLOR_BTNTEXT, {}, QPoint(200, 68), nullptr},
    {"panel title", Kind::Label, QRect(px(2280), px(2040), 0, 0), "选择播放界面", -1, Qt::AlignLeft, false,
     -1, COLOR_MENU, std::pair{QStringLiteral("微软雅黑"), 18.0}, {}, nullptr},
};

// The panel behind the title and the buttons: a rounded rectangle at 1920, 2040, 2895 by
// 1215 twips, filled with red 0, green 64, blue 64, its border dash-dot-dot in the
// highlight colour.
const QRect kPanel = place(1920, 2040, 2895, 1215);
const QColor kPanelFill(0, 64, 64);

QWidget* frameOf(QtWindow& w) { return w.widget()->findChild<QWidget*>(QStringLiteral("Frame1")); }

// The frame's control of that kind whose rectangle (or, with an empty size, whose corner)
// is `at`; several at one place would make the check meaningless.
QWidget* controlAt(QWidget* frame, Kind kind, const QRect& at) {
    QWidget* found = nullptr;
    for (QWidget* c : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const bool kindMatches = kind == Kind::Button ? qobject_cast<QPushButton*>(c) != nullptr
                                                      : qobject_cast<QLabel*>(c) != nullptr &&
                                                            qobject_cast<QLabel*>(c)->pixmap().isNull();
        const bool placeMatches = at.size().isEmpty() ? c->pos() == at.topLeft() : c->geometry() == at;
        if (kindMatches && placeMatches) {
            if (found) return nullptr;
            found = c;
        }
    }
    return found;
}

QString textOf(QWidget* c) {
    if (auto* b = qobject_cast<QPushButton*>(c)) return b->text();
    return qobject_cast<QLabel*>(c)->text();
}

// What the program does on a click reported under `name`: the window it opens or the
// program it starts, on the recording platform.
QString consequence(const std::string& name) {
    fakes::FakeProgram program;
    program.start();
    program.platform.click("Form3", name);
    if (program.platform.live("form1")) return QStringLiteral("form1");
    if (program.platform.live("Form2")) return QStringLiteral("Form2");
    for (const std::string& line : program.platform.order)
        if (line == "shell explorer http://" + kForum.toStdString()) return QStringLiteral("forum");
    return {};
}

// The runs of pixels of about the colour `wanted` down a column, as lengths.
QList<int> runsDown(const QImage& image, int x, int top, int bottom, const QColor& wanted) {
    QList<int> runs;
    int run = 0;
    for (int y = top; y <= bottom; ++y) {
        const QColor c = image.pixelColor(x, y);
        const int distance = std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green()) +
                             std::abs(c.blue() - wanted.blue());
        if (distance < 48) {
            ++run;
        } else if (run) {
            runs.append(run);
            run = 0;
        }
    }
    if (run) runs.append(run);
    return runs;
}

}  // namespace

class StartupWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QApplication::setPalette(distinctScheme());
        built_ = std::make_unique<BuiltWindow>(Form3::stored());
        QtWindow& w = built_->window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget()));
        QVERIFY(frameOf(w));
    }

    void cleanup() {
        built_.reset();
        QApplication::setPalette(QPalette());
    }

    void theWindowItself() {
        QtWindow& w = built_->window;
        QCOMPARE(w.widget()->windowTitle(), QStringLiteral("Solvane网络电视"));
        QWidget* client = w.widget()->centralWidget();
        QCOMPARE(frameOf(w)->geometry(), place(0, 0, 4935, 3375));
        const QImage image = client->grab().toImage();
        // The frame is the menu colour; the window's own highlight-text colour shows in the
        // strips along its right and bottom edges.
        QCOMPARE(image.pixelColor(300, 100), systemColour(COLOR_MENU));
        QCOMPARE(image.pixelColor(px(4965) - 1, 100), systemColour(COLOR_HIGHLIGHTTEXT));
        QCOMPARE(image.pixelColor(100, px(3390) - 1), systemColour(COLOR_HIGHLIGHTTEXT));
    }

    void everyCaptionAtItsPlace_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kShown)); ++i) QTest::newRow(kShown[i].what) << i;
    }

    void everyCaptionAtItsPlace() {
        QFETCH(int, row);
        const Shown& s = kShown[row];
        QtWindow& w = built_->window;
        QWidget* c = controlAt(frameOf(w), s.kind, s.at);
        QVERIFY2(c, "no single control of that kind at that place");
        QCOMPARE(textOf(c), s.caption);
        QCOMPARE(c->focusPolicy() != Qt::NoFocus, s.focusOrder >= 0);

        if (s.font) {
            QCOMPARE(c->font().families().value(0), s.font->first);
            QCOMPARE(c->font().pointSizeF(), s.font->second);
            QCOMPARE(c->font().weight(), QFont::Normal);
        } else {
            QCOMPARE(c->font().families(), QApplication::font().families());
            QCOMPARE(c->font().pointSizeF(), QApplication::font().pointSizeF());
        }

        if (auto* label = qobject_cast<QLabel*>(c)) {
            QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, s.alignment);
            QCOMPARE(label->autoFillBackground(), s.opaque);
            QCOMPARE(label->palette().color(QPalette::WindowText), systemColour(s.fore));
            if (s.opaque) QCOMPARE(label->palette().color(QPalette::Window), systemColour(s.back));
            if (s.backgroundPixel) {
                // Opaque: the label's own background; transparent: the frame beneath.
                const QImage image = w.widget()->centralWidget()->grab().toImage();
                QCOMPARE(image.pixelColor(*s.backgroundPixel), systemColour(s.back));
            }
        }

        fakes::RecordingEvents& events = built_->events;
        events.clicks.clear();
        if (auto* button = qobject_cast<QPushButton*>(c)) button->click();
        else QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(2, 2));
        if (!s.leadsTo) {
            QVERIFY(events.clicks.size() <= 1);
            if (!events.clicks.empty()) QCOMPARE(consequence(events.clicks[0]), QString());
            return;
        }
        QCOMPARE(events.clicks.size(), std::size_t(1));
        QCOMPARE(consequence(events.clicks[0]), QString::fromLatin1(s.leadsTo));
    }

    void focusGoesFromBigScreenToSmallScreen() {
        QtWindow& w = built_->window;
        QVERIFY(QTest::qWaitForWindowActive(w.widget()));
        QTRY_VERIFY(QApplication::focusWidget() != nullptr);
        QCOMPARE(textOf(QApplication::focusWidget()), QStringLiteral("大屏幕"));
        QCOMPARE(QApplication::focusWidget()->geometry(), place(2040, 2640, 1200, 500));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(textOf(QApplication::focusWidget()), QStringLiteral("小屏幕"));
        QCOMPARE(QApplication::focusWidget()->geometry(), place(3480, 2640, 1200, 500));
    }

    void theTitleTakesItsCaptionsExtent() {
        // 选择播放界面 on one line, six full-width characters of 18 points (24 pixels).
        QWidget* title = controlAt(frameOf(built_->window), Kind::Label, QRect(px(2280), px(2040), 0, 0));
        QVERIFY(title);
        QVERIFY2(title->width() >= 130 && title->width() <= 160, qPrintable(QString::number(title->width())));
        QVERIFY2(title->height() >= 24 && title->height() <= 42, qPrintable(QString::number(title->height())));
    }

    void thePictureAtItsPlace() {
        QLabel* picture = nullptr;
        for (QLabel* l : frameOf(built_->window)->findChildren<QLabel*>())
            if (!l->pixmap().isNull()) picture = l;
        QVERIFY(picture);
        // Its left 120 twips lie beyond the frame's left edge.
        QCOMPARE(picture->geometry(), place(-120, 120, 1890, 1155));
        QCOMPARE(picture->pixmap().size(), QSize(126, 77));
        QVERIFY(!picture->hasScaledContents());
    }

    void theDarkRoundedPanel() {
        const QImage image = built_->window.widget()->centralWidget()->grab().toImage();
        const QColor border = systemColour(COLOR_HIGHLIGHT);
        // Filled where neither the title nor a button covers it: between the buttons.
        QCOMPARE(image.pixelColor(px(2040 + 1200) + 8, px(2640) + 14), kPanelFill);
        // Beneath the transparent title, away from its characters.
        QCOMPARE(image.pixelColor(px(2280) + 1, px(2040) + 2), kPanelFill);
        // Rounded: the rectangle's very corner is the frame's.
        QCOMPARE(image.pixelColor(kPanel.topLeft()), systemColour(COLOR_MENU));
        QCOMPARE(image.pixelColor(kPanel.bottomRight()), systemColour(COLOR_MENU));
        // Its left edge, away from the corners, is drawn dash-dot-dot in the highlight
        // colour: runs of a dash and two dots, each pair apart.
        const QList<int> runs = runsDown(image, kPanel.left(), kPanel.top() + 12, kPanel.bottom() - 12, border);
        const QString seen = [&] {
            QStringList l;
            for (int r : runs) l << QString::number(r);
            return l.join(' ');
        }();
        // From the first dash on: a dash (3 pixels and more), a dot, a dot, again and again.
        const int first = int(std::find_if(runs.begin(), runs.end(), [](int r) { return r >= 3; }) - runs.begin());
        int dashes = 0;
        for (int i = first; i < runs.size(); ++i) {
            const bool dash = (i - first) % 3 == 0;
            QVERIFY2(dash ? runs[i] >= 3 : runs[i] <= 2, qPrintable(seen));
            dashes += dash;
        }
        QVERIFY2(dashes >= 3, qPrintable(seen));
        int onBorder = 0;
        for (int y = kPanel.top() + 12; y <= kPanel.bottom() - 12; ++y)
            onBorder += image.pixelColor(kPanel.left(), y) == border;
        QVERIFY2(onBorder >= dashes * 3, "the border's dashes are the highlight colour");
    }

private:
    std::unique_ptr<BuiltWindow> built_;
};

SOLVANE_GUI_TEST_MAIN(StartupWindowTest)
#include "test_startup_window.moc"
