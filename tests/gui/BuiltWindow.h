#pragma once
// A window built from a stored definition on real widgets, as the program builds it, with
// a recorder for what it reports back (clicks, picks, the close box).

#include "fakes/RecordingEvents.h"
#include "platform/qt/HandleTable.h"
#include "platform/qt/QtWindow.h"

struct BuiltWindow {
    explicit BuiltWindow(const platform::FormDefinition& def) : window(def, events, handles) {}
    platform::qt::HandleTable handles;
    fakes::RecordingEvents events;
    platform::qt::QtWindow window;
};
