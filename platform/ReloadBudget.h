#pragma once
// How often a browser loads its page again by itself when the process that rendered the
// page has ended abnormally: at most kMaxReloads times within kPeriod. Past that it stays
// as it is until the program navigates it anew, so that a page which ends its renderer at
// every load cannot keep the processor busy.

#include <chrono>
#include <deque>

namespace platform {

class ReloadBudget final {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxReloads = 3;
    static constexpr std::chrono::seconds kPeriod{60};

    // True when a reload at `now` is within the budget; the reload then counts.
    bool take(Clock::time_point now);
    // A navigation of the program's own: the budget starts afresh.
    void reset() { reloads_.clear(); }

private:
    std::deque<Clock::time_point> reloads_;   // within the last kPeriod, oldest first
};

}  // namespace platform
