// The loop on virtual time: timers, posted tasks, waiting for a condition.
#include "core/app/event_loop.h"

#include <gtest/gtest.h>

namespace kadexa {
namespace {

// Virtual time makes the count exact: with an interval of 100, pump(350) fires at 100, 200 and
// 300. Pumping moves the clock by the full span even with no timer enabled, hence 350 + 1000 =
// 1350 at the end.
TEST(EventLoop, PeriodicTimerFiresEveryIntervalWhileEnabled) {
    VirtualClock clock(0);
    EventLoop loop(clock);
    Timer t;
    int fired = 0;
    t.attach(loop, [&] { ++fired; });
    t.set_interval(100);
    t.set_enabled(true);
    loop.pump(350);
    EXPECT_EQ(fired, 3);
    t.set_enabled(false);
    loop.pump(1000);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(clock.now_ms(), 1350u);
}

TEST(EventLoop, PumpUntilStopsAtTheConditionOrTheDeadline) {
    VirtualClock clock(0);
    EventLoop loop(clock);
    Timer t;
    bool flag = false;
    t.attach(loop, [&] { flag = true; });
    t.set_interval(250);
    t.set_enabled(true);
    EXPECT_TRUE(loop.pump_until([&] { return flag; }, 1000));
    EXPECT_EQ(clock.now_ms(), 250u) << "returns as soon as the timer set the flag";
    t.set_enabled(false);
    // The second argument is a point on the clock, not a duration: starting from 250, the call
    // ends at 2000 and not at 2250.
    EXPECT_FALSE(loop.pump_until([] { return false; }, 2000));
    EXPECT_EQ(clock.now_ms(), 2000u);
}

TEST(EventLoop, PostedTasksRunOnTheNextTurnWithoutWaiting) {
    VirtualClock clock(0);
    EventLoop loop(clock);
    int ran = 0;
    loop.post([&] { ++ran; });
    loop.pump(0);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(clock.now_ms(), 0u);
}

// The handler pumps for 500 while its own interval is 100, so it falls due again while still
// running. A depth of exactly 1 shows that it ran and was never nested.
TEST(EventLoop, TimerHandlerThatPumpsIsNotReentered) {
    VirtualClock clock(0);
    EventLoop loop(clock);
    Timer t;
    int depth = 0, max_depth = 0;
    t.attach(loop, [&] {
        ++depth;
        max_depth = std::max(max_depth, depth);
        loop.pump(500);
        --depth;
    });
    t.set_interval(100);
    t.set_enabled(true);
    loop.pump(1000);
    EXPECT_EQ(max_depth, 1);
}

}  // namespace
}  // namespace kadexa
