#pragma once
// Stored window definitions: a window's properties, its controls and its menu as data.
// One forms module builds a live window from a definition; the windows differ only in
// their tables. Places and sizes are in twips (1/1440 inch).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A colour as a definition stores it: a Windows system colour by its index (drawn from
// the user's colour scheme), or a fixed red/green/blue value.
struct Colour {
    enum class Kind { None, System, Rgb };
    Kind kind = Kind::None;
    int index = 0;            // system colour index (COLOR_MENU 4, ...)
    std::uint8_t r = 0, g = 0, b = 0;

    static Colour system(int idx) { Colour c; c.kind = Kind::System; c.index = idx; return c; }
    static Colour rgb(int red, int green, int blue) {
        Colour c; c.kind = Kind::Rgb;
        c.r = static_cast<std::uint8_t>(red); c.g = static_cast<std::uint8_t>(green);
        c.b = static_cast<std::uint8_t>(blue);
        return c;
    }
    bool isSet() const { return kind != Kind::None; }
    bool operator==(const Colour& o) const {
        return kind == o.kind && index == o.index && r == o.r && g == o.g && b == o.b;
    }
};

// Windows system colour indices the definitions use.
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INFOTEXT = 23;

struct FontDef {
    std::string name;     // Windows face name, e.g. "宋体"
    double points = 9;
    int weight = 400;
    int charset = 1;      // 0 ANSI_CHARSET, 134 GB2312_CHARSET
    bool italic = false, underline = false, strikeout = false;
};

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

enum class ControlKind { Frame, CommandButton, Label, Image, Shape, WebBrowser, MediaPlayer, Inet };

enum class Align { Left = 0, Right = 1, Center = 2 };

struct ControlDef {
    std::string name;
    ControlKind kind = ControlKind::Label;
    std::string container;        // "" for the window itself, else the frame's name
    Rect rect;
    int tabIndex = -1;            // -1: takes no focus
    std::string caption;
    Colour back, fore;            // unset: the kind's standard colours
    bool opaque = true;           // labels: fill the rectangle with the back colour
    Align alignment = Align::Left;
    bool autoSize = false;        // labels: follow the caption's extent on one line
    bool wordWrap = true;         // labels: break a long caption within the width
    std::optional<FontDef> font;
    std::string picture;          // resource name ("" none)
    // Shapes.
    int shape = 0;                // 4: rounded rectangle
    int borderStyle = 1;          // 1 solid, 5 dash-dot-dot
    Colour borderColour, fillColour;
    // Browsers: the address the control stores ("" none). Players and the Internet
    // transfer control: their stored state, in the component's stream form.
    std::string storedAddress;
    std::vector<std::uint8_t> state;
};

struct MenuDef {
    std::string name;
    std::string caption;          // may be empty: an ordinary entry without text
    std::vector<MenuDef> items;
};

enum class Placement { CenterScreen, Fixed };

struct FormDefinition {
    std::string className;
    std::string caption;
    int clientWidth = 0, clientHeight = 0;      // twips
    Placement placement = Placement::Fixed;
    int left = 0, top = 0;                      // the client area's corner on the screen, twips
    bool minButton = true, maxButton = false;   // the border is always fixed
    std::string icon;                           // resource name
    std::string picture;                        // resource name, drawn at the client corner
    Colour back;
    std::optional<FontDef> font;
    std::vector<ControlDef> controls;           // stored order: the first lies on top
    std::vector<MenuDef> menu;
};

// Twips to pixels at a logical DPI (15 twips a pixel at 96 dpi), rounded to nearest.
int twipsToPixels(int twips, double dpi);

// Twips to HIMETRIC (0.01 mm): × 2540 / 1440, rounded to nearest.
int twipsToHimetric(int twips);

// The controls of one container in drawing order, bottom first: controls without a window
// of their own (labels, images, shapes) beneath those with one, each group in reverse
// stored order (the first stored lies on top).
std::vector<const ControlDef*> paintOrder(const FormDefinition& def, const std::string& container);

bool isWindowed(ControlKind kind);

}  // namespace platform
