/*
 * Translates stored colours and fonts into Qt's own. A system colour goes through paletteRole to
 * the application's palette, while a fixed one is taken by its components. A font keeps its stored
 * face first and gets a list of substitutes behind it, so Chinese text still finds glyphs where
 * that face is not installed.
 */
#include "platform/qt/Look.h"

#include <QApplication>
#include <QStringList>

namespace platform::qt {

QPalette::ColorRole paletteRole(int index) {
    switch (index) {
    case COLOR_MENU: return QPalette::Window;
    case COLOR_WINDOW: return QPalette::Base;
    case COLOR_MENUTEXT: return QPalette::WindowText;
    case COLOR_WINDOWTEXT: return QPalette::Text;
    case COLOR_HIGHLIGHT: return QPalette::Highlight;
    case COLOR_HIGHLIGHTTEXT: return QPalette::HighlightedText;
    case COLOR_BTNFACE: return QPalette::Button;
    case COLOR_BTNTEXT: return QPalette::ButtonText;
    case COLOR_INFOTEXT: return QPalette::ToolTipText;
    // An index without a case gets the window background, the same role as COLOR_MENU.
    default: return QPalette::Window;
    }
}

QColor resolve(const Colour& colour, const QColor& fallback) {
    switch (colour.kind) {
    // The palette is read on every call, so a colour resolved after a palette change is the new
    // one; callers that keep the result must resolve again.
    case Colour::Kind::System: return QApplication::palette().color(paletteRole(colour.index));
    case Colour::Kind::Rgb: return QColor(colour.r, colour.g, colour.b);
    case Colour::Kind::None: break;
    }
    return fallback;
}

namespace {
QStringList families(const std::string& face) {
    const QString name = QString::fromStdString(face);
    // Qt tries the families in order, so the stored name has to stay first.
    if (name == QStringLiteral("微软雅黑"))
        return {name, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK")};
    if (name == QStringLiteral("新宋体"))
        return {name, QStringLiteral("NSimSun"), QStringLiteral("Noto Serif CJK SC"),
                QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Sans CJK SC")};
    if (name == QStringLiteral("宋体"))
        return {name, QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                QStringLiteral("Noto Sans CJK SC")};
    return {name, QStringLiteral("Noto Sans CJK SC")};
}
}  // namespace

QFont font(const FontDef& def) {
    QFont f;
    f.setFamilies(families(def.name));
    f.setPointSizeF(def.points);
    // The number is passed on unchanged; on Qt 6's scale 400 is normal and 700 is bold.
    f.setWeight(static_cast<QFont::Weight>(def.weight));
    f.setItalic(def.italic);
    f.setUnderline(def.underline);
    f.setStrikeOut(def.strikeout);
    return f;
}

QFont defaultFont() {
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"),
                   QStringLiteral("Sans Serif")});
    f.setPointSizeF(9);
    return f;
}

}  // namespace platform::qt
