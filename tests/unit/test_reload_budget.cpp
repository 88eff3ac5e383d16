// How often a browser reloads its page by itself after its renderer ended: at most three
// times within any 60 seconds, afresh after a navigation of the program's own.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/ReloadBudget.h"

namespace {

using platform::ReloadBudget;
using std::chrono::milliseconds;

TEST(ReloadBudget, ThreeReloadsInAnySixtySeconds) {
    struct Case {
        const char* what;
        std::vector<int> endedAt;        // seconds from the start, when the renderer ended
        std::vector<bool> reloaded;      // whether each was answered by a reload
    };
    const Case cases[] = {
        {"one", {0}, {true}},
        {"four at once", {0, 0, 0, 0}, {true, true, true, false}},
        {"four within a minute", {0, 10, 20, 59}, {true, true, true, false}},
        {"the fourth a minute after the first", {0, 10, 20, 60}, {true, true, true, true}},
        {"refused ones do not count", {0, 1, 2, 3, 4, 60, 61}, {true, true, true, false, false, true, true}},
        {"spread out", {0, 30, 61, 92, 123, 124}, {true, true, true, true, true, true}},
        {"a burst after a quiet hour", {0, 1, 2, 3600, 3600, 3600, 3600}, {true, true, true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReloadBudget budget;
        const auto start = ReloadBudget::Clock::time_point{} + std::chrono::hours(1);
        std::vector<bool> reloaded;
        for (int s : c.endedAt) reloaded.push_back(budget.take(start + std::chrono::seconds(s)));
        EXPECT_EQ(reloaded, c.reloaded);
    }
}

TEST(ReloadBudget, JustUnderAMinuteStillCounts) {
    ReloadBudget budget;
    const auto t = ReloadBudget::Clock::now();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(budget.take(t));
    EXPECT_FALSE(budget.take(t + std::chrono::seconds(60) - milliseconds(1)));
    EXPECT_TRUE(budget.take(t + std::chrono::seconds(60)));
}

TEST(ReloadBudget, ANavigationStartsAfresh) {
    ReloadBudget budget;
    const auto t = ReloadBudget::Clock::now();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(budget.take(t));
    ASSERT_FALSE(budget.take(t));
    budget.reset();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(budget.take(t)) << i;
    EXPECT_FALSE(budget.take(t));
}

}  // namespace
