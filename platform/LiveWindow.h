#pragma once
// A window built from its stored definition, as the forms module hands it to the window's
// handlers.

#include <cstdint>
#include <string>

#include "platform/Components.h"

namespace platform {

// What a live window reports back to the window's code. The backend calls these from its
// event loop; the forms module runs each through the dispatcher.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    // A click on a control or a pick of a menu entry, by its name.
    virtual void onClick(const std::string& name) = 0;
    // The user closed the window (close box, system menu, Alt+F4).
    virtual void onCloseRequested() = 0;
};

class LiveWindow {
public:
    virtual ~LiveWindow() = default;   // destroys the window and all its controls

    // Shows the window modeless at its stored place (or centred), focus on the first
    // control in tab order.
    virtual void show() = 0;
    virtual bool isVisible() const = 0;

    // The window's handle (its X11 window id) and its icon's handle.
    virtual std::int32_t hWnd() = 0;
    virtual std::int32_t iconHandle() = 0;

    // Menu entries by name: their caption, read and written.
    virtual std::string menuCaption(const std::string& entry) const = 0;
    virtual void setMenuCaption(const std::string& entry, const std::string& caption) = 0;

    // Components by control name; throws RuntimeError when there is none of that kind.
    virtual WebBrowser& browser(const std::string& name) = 0;
    virtual Inet& inet(const std::string& name) = 0;
};

}  // namespace platform
