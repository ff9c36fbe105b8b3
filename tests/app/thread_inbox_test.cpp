// Tasks posted from other threads reach the loop's thread, in order, and wake a real wait.
#include "core/app/thread_inbox.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kadexa {
namespace {

TEST(ThreadInbox, TasksFromAnotherThreadRunOnTheLoopInTheOrderPosted) {
    VirtualClock clock(0);
    EventLoop loop(clock);
    ThreadInbox inbox(loop);
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) inbox.post([&ran, i] { ran.push_back(i); });
    });
    worker.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs on the worker";
    loop.pump(0);
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(clock.now_ms(), 0u) << "picked up without waiting";
}

TEST(ThreadInbox, APostWakesALoopWaitingOnRealTime) {
    RealClock clock;
    EventLoop loop(clock);
    ThreadInbox inbox(loop);
    bool done = false;
    std::thread worker([&] { inbox.post([&] { done = true; }); });
    // Returns when the task ran; only a lost wake-up would make it wait out the deadline.
    const bool ran = loop.pump_until([&] { return done; }, clock.now_ms() + 60000);
    worker.join();
    EXPECT_TRUE(ran);
}

TEST(ThreadInbox, ATaskPostedByATaskWaitsForTheNextTurn) {
    VirtualClock clock(0);
    EventLoop loop(clock);
    ThreadInbox inbox(loop);
    int first = 0, second = 0;
    inbox.post([&] {
        ++first;
        inbox.post([&] { ++second; });
    });
    inbox.drain();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    inbox.drain();
    EXPECT_EQ(second, 1);
}

TEST(ThreadInbox, LeavesTheLoopWhenItGoes) {
    VirtualClock clock(0);
    EventLoop loop(clock);
    {
        ThreadInbox inbox(loop);
        inbox.post([] {});
    }
    loop.pump(10);  // would touch the freed inbox if it were still a source
    EXPECT_EQ(clock.now_ms(), 10u);
}

}  // namespace
}  // namespace kadexa
