#pragma once
// The program on the recording platform: its declarations module and its forms module, as
// the program's start makes them.

#include "fakes/FakePlatform.h"
#include "platform/Forms.h"
#include "platform/Module1.h"
#include "startup/Form3.h"

namespace fakes {

struct FakeProgram {
    FakePlatform platform;
    platform::Module1 module1{platform};
    platform::Forms forms{platform, module1};

    // The program's start: the start-up window is created, loaded (the version check) and
    // shown.
    void start() { forms.start<Form3>(); }
};

}  // namespace fakes
