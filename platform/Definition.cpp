/*
 * Converts stored twips to device units and works out the drawing order of a container's controls.
 */
#include "platform/Definition.h"

#include <cmath>

namespace platform {

int twipsToPixels(int twips, double dpi) {
    // 100 twips at 96 dpi are 6.67 pixels, giving 7.
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

int twipsToHimetric(int twips) {
    return static_cast<int>(std::lround(twips * 2540.0 / 1440.0));
}

bool isWindowed(ControlKind kind) {
    switch (kind) {
    case ControlKind::Frame:
    case ControlKind::CommandButton:
    case ControlKind::WebBrowser:
    case ControlKind::MediaPlayer:
        return true;
    case ControlKind::Label:
    case ControlKind::Image:
    case ControlKind::Shape:
    case ControlKind::Inet:
        return false;
    }
    return false;
}

std::vector<const ControlDef*> paintOrder(const FormDefinition& def, const std::string& container) {
    std::vector<const ControlDef*> order;
    // Stored label A, button B, label C come out as C, A, B. The pointers refer into def.controls,
    // so they hold only while that vector lives unchanged.
    for (bool windowed : {false, true}) {
        for (auto it = def.controls.rbegin(); it != def.controls.rend(); ++it) {
            if (it->container == container && it->kind != ControlKind::Inet &&
                isWindowed(it->kind) == windowed)
                order.push_back(&*it);
        }
    }
    return order;
}

}  // namespace platform
