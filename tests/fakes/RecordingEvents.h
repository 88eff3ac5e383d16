#pragma once
// What a live window reports back, recorded: the names clicked or picked, in order, and
// how often the close box was used.

#include <string>
#include <vector>

#include "platform/LiveWindow.h"

namespace fakes {

class RecordingEvents final : public platform::WindowEvents {
public:
    void onClick(const std::string& name) override { clicks.push_back(name); }
    void onCloseRequested() override { ++closes; }

    std::vector<std::string> clicks;
    int closes = 0;
};

}  // namespace fakes
