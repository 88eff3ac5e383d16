// The start-up window's stored definition.

#include "platform/Hosts.h"
#include "startup/Form3.h"
#include "startup/VersionCheck.h"

using namespace platform;

namespace {

// Fields not set here keep ControlDef's defaults; callers add colours or a font before they store
// the result. The rectangle is in twips from the corner of Frame1.
ControlDef label(const char* name, Rect rect, std::string caption, bool opaque, Align align) {
    ControlDef c;
    c.name = name;
    c.kind = ControlKind::Label;
    c.container = "Frame1";
    c.rect = rect;
    c.caption = std::move(caption);
    c.opaque = opaque;
    c.alignment = align;
    return c;
}

// The tab index is independent of the place in the list: Command1 is listed second but has index
// 0, so it gets the focus when the window is shown.
ControlDef button(const char* name, Rect rect, const char* caption, int tabIndex) {
    ControlDef c;
    c.name = name;
    c.kind = ControlKind::CommandButton;
    c.container = "Frame1";
    c.rect = rect;
    c.caption = caption;
    c.tabIndex = tabIndex;
    return c;
}

FormDefinition build() {
    FormDefinition d;
    d.className = "Form3";
    d.caption = "Solvane网络电视";
    d.clientWidth = 4965;
    d.clientHeight = 3390;
    d.placement = Placement::CenterScreen;
    d.minButton = true;
    d.maxButton = false;
    d.icon = "startup.ico";
    d.back = Colour::system(COLOR_HIGHLIGHTTEXT);

    ControlDef frame;
    frame.name = "Frame1";
    frame.kind = ControlKind::Frame;
    // Smaller than the client area by 30 twips across and 15 down, so at 96 dpi a strip of 2
    // pixels at the right and 1 at the bottom stays uncovered.
    frame.rect = {0, 0, 4935, 3375};
    frame.back = Colour::system(COLOR_MENU);
    d.controls.push_back(frame);

    ControlDef inet;
    // Form_Load fetches the control by this name, so the two must agree.
    inet.name = "Inet1";
    inet.kind = ControlKind::Inet;
    inet.state = startup::inet1StoredState();
    d.controls.push_back(inet);

    // The frame's controls, from the top down.
    d.controls.push_back(button("Command2", {3480, 2640, 1200, 500}, "小屏幕", 1));
    d.controls.push_back(button("Command1", {2040, 2640, 1200, 500}, "大屏幕", 0));

    ControlDef image;
    image.name = "Image1";
    image.kind = ControlKind::Image;
    image.container = "Frame1";
    // The negative left puts 120 twips, 8 pixels at 96 dpi, outside the frame, which clips them.
    image.rect = {-120, 120, 1890, 1155};
    image.picture = "image1.gif";
    d.controls.push_back(image);

    ControlDef l8 = label("Label8", {195, 3000, 1545, 300}, "官方论坛进入", true, Align::Center);
    l8.back = Colour::system(COLOR_MENUTEXT);
    l8.fore = Colour::system(COLOR_WINDOW);
    d.controls.push_back(l8);

    d.controls.push_back(label("Label6", {120, 1800, 1695, 255}, "《温馨提示》", false, Align::Center));

    ControlDef l5 = label("Label5", {1560, 1080, 3375, 255}, "如果觉得我们软件好，不妨介绍您的朋友",
                          true, Align::Left);
    l5.fore = Colour::system(COLOR_HIGHLIGHT);
    d.controls.push_back(l5);

    ControlDef l4 = label("Label4", {120, 2040, 1695, 615}, "本软件中国电信网络使用最佳(1M以上)", false,
                          Align::Left);
    l4.fore = Colour::system(COLOR_INFOTEXT);
    d.controls.push_back(l4);

    ControlDef l3 = label("Label3", {1680, 480, 3135, 495},
                          std::string("官方论坛:") + hosts::kForumHost, true, Align::Center);
    l3.fore = Colour::system(COLOR_WINDOWTEXT);
    l3.font = FontDef{"新宋体", 12, 400, 0};
    d.controls.push_back(l3);

    // Opaque and without a caption, it overlaps Label3 from 600 to 975 twips down. It must stay
    // after Label3 in the list, or it would cover part of the forum address.
    d.controls.push_back(label("Label2", {1560, 600, 3255, 495}, "", true, Align::Left));

    ControlDef l1 = label("Label1", {2280, 2040, 2175, 465}, "选择播放界面", false, Align::Left);
    l1.fore = Colour::system(COLOR_MENU);
    l1.font = FontDef{"微软雅黑", 18, 400, 134};
    // The caption's extent replaces the stored 2175 x 465; only the corner is used.
    l1.autoSize = true;
    l1.wordWrap = false;
    d.controls.push_back(l1);

    // Last in the list and so at the bottom: it is the background for Label1 and both buttons,
    // which lie within its 1920 to 4815 across and 2040 to 3255 down.
    ControlDef shape;
    shape.name = "Shape1";
    shape.kind = ControlKind::Shape;
    shape.container = "Frame1";
    shape.rect = {1920, 2040, 2895, 1215};
    shape.shape = 4;        // rounded rectangle
    shape.borderStyle = 5;  // dash-dot-dot
    shape.borderColour = Colour::system(COLOR_HIGHLIGHT);
    shape.fillColour = Colour::rgb(0, 64, 64);
    d.controls.push_back(shape);
    return d;
}

}  // namespace

// Built on the first call and kept until the program ends, because windows hold a reference to it
// and do not copy it.
const FormDefinition& Form3::stored() {
    static const FormDefinition definition = build();
    return definition;
}
