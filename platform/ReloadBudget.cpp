/*
 * Keeps the times of granted reloads in a sliding window; a refused call adds none, so it never
 * prolongs the wait.
 */
#include "platform/ReloadBudget.h"

namespace platform {

bool ReloadBudget::take(Clock::time_point now) {
    while (!reloads_.empty() && now - reloads_.front() >= kPeriod) reloads_.pop_front();
    if (static_cast<int>(reloads_.size()) >= kMaxReloads) return false;
    reloads_.push_back(now);
    return true;
}

}  // namespace platform
