// The stored definitions of the large and the small TV window.

#include "tvwindow/Form2.h"
#include "tvwindow/PlayerBlocks.h"
#include "tvwindow/form1.h"

using namespace platform;

namespace {

const char* const kCaption = "Solvane网络电视   ( 版本号:V10.12 )";

// Sets the four fields that each control here needs; an address or a player state is added by the
// caller.
ControlDef control(const char* name, ControlKind kind, Rect rect, int tabIndex) {
    ControlDef c;
    c.name = name;
    c.kind = kind;
    c.rect = rect;
    c.tabIndex = tabIndex;
    return c;
}

MenuDef entry(const char* name, const char* caption) { return MenuDef{name, caption, {}}; }

FormDefinition buildLarge() {
    FormDefinition d;
    d.className = "form1";
    d.caption = kCaption;
    d.clientWidth = 11940;
    d.clientHeight = 9405;
    d.placement = Placement::Fixed;
    d.left = 1290;
    d.top = 945;
    d.icon = "tv.ico";
    d.picture = "form1.ico";
    d.font = FontDef{"宋体", 10.5, 400, 134};

    ControlDef channel = control("WebBrowser1", ControlKind::WebBrowser, {0, 0, 12090, 9015}, 0);
    channel.storedAddress = "http:///";
    // The strip starts at 8760 while the channel page reaches down to 9015, so they overlap by 255
    // twips. The strip ends at 9600, 195 below the client area's 9405.
    ControlDef strip = control("WebBrowser2", ControlKind::WebBrowser, {0, 8760, 12360, 840}, 1);
    strip.storedAddress = "http:///";
    ControlDef player1 =
        control("WindowsMediaPlayer1", ControlKind::MediaPlayer, tvwindow::kPlayer1Rect, 2);
    player1.state = tvwindow::player1StoredState();
    // Its top, 9480, lies 75 twips below the client height of 9405, so this player falls outside
    // the client area.
    ControlDef player2 =
        control("WindowsMediaPlayer2", ControlKind::MediaPlayer, tvwindow::kPlayer2Rect, 3);
    player2.state = tvwindow::player2StoredState();
    // The list takes copies, so address and state must be set on the locals before this line.
    d.controls = {channel, strip, player1, player2};

    // form1's constructor ties its handlers to these names, and toggleOnTop reads the zhiqian
    // caption as its state. A renamed entry loses its action; a reworded "窗体置前" would send the
    // first click into the branch that takes the window off the top.
    d.menu = {
        entry("index", "官方网站"),
        MenuDef{"qq", "官方QQ群",
                {entry("q3", "QQ③群：36436403"), entry("q4", "QQ⑤群：36436405"),
                 entry("q2", "QQ②群：36436402（满）"), entry("q1", "QQ①群：36436401（满）")}},
        entry("qiehuan", "切换600*400模式"),
        entry("jietu", "画面截图"),
        entry("b", ""),
        entry("book", "留言中心"),
        entry("v", ""),
        entry("n", ""),
        entry("zhiqian", "窗体置前"),
    };
    return d;
}

FormDefinition buildSmall() {
    FormDefinition d;
    d.className = "Form2";
    d.caption = kCaption;
    d.clientWidth = 8970;
    d.clientHeight = 6885;
    d.placement = Placement::Fixed;
    d.left = 2835;
    d.top = 1695;
    d.icon = "tv.ico";
    d.picture = "form2.gif";
    d.back = Colour::system(COLOR_MENUTEXT);
    // The stored form also has a WebBrowser2 (120, 4440, 7215 by 585, tab index 1) that lies
    // wholly beneath WebBrowser1 and is never navigated: it is never seen and is left out.
    d.controls = {
        control("WebBrowser1", ControlKind::WebBrowser, {0, 0, 9015, 6495}, 0),
        control("WebBrowser3", ControlKind::WebBrowser, {0, 6240, 9375, 1215}, 2),
    };
    // Form2's constructor relies on these names. The switch caption gives the size of the other
    // layout, not of this one.
    d.menu = {
        entry("index", "官方网站"),
        entry("book", "留言中心"),
        entry("a", ""),
        entry("qiehuan", "切换800*600模式"),
        entry("zhiqian", "窗体置前"),
    };
    return d;
}

}  // namespace

// Built on the first call and shared by later ones, so the reference passed to the Form base stays
// valid while windows come and go.
const FormDefinition& form1::stored() {
    static const FormDefinition definition = buildLarge();
    return definition;
}

const FormDefinition& Form2::stored() {
    static const FormDefinition definition = buildSmall();
    return definition;
}
