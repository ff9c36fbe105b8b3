// The station's run: every port's job on a thread of its own at the same time, a failing or
// throwing job never stopping the others, and a copy of each change handed out as it happens.
#include "core/station/station_run.h"

#include <gtest/gtest.h>

#include <latch>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace kadexa::station {
namespace {

TEST(StationRun, EveryPortWorksAtOnceAndAFailureStopsNoOther) {
    const std::vector<std::string> ports{"/dev/a", "/dev/b", "/dev/c", "/dev/d"};
    // No job ends before all four have started: they can only finish if they run side by side.
    std::latch started(static_cast<std::ptrdiff_t>(ports.size()));
    std::mutex mutex;
    std::map<std::size_t, std::vector<PortStatus>> posted;
    {
        StationRun run(
            ports,
            [&started](const std::string& port, PortReport& report) {
                started.arrive_and_wait();
                report.card("Kadexa V", "serial of " + port);
                report.phase("Programming...");
                report.progress(50);
                if (port == "/dev/b") {
                    report.fault("0002");
                    report.fault("0100");  // a later fault does not replace the first
                    return 1;
                }
                if (port == "/dev/c") throw std::runtime_error("no memory");
                report.progress(100);
                return 0;
            },
            [&](std::size_t index, const PortStatus& copy) {
                const std::lock_guard lock(mutex);
                posted[index].push_back(copy);
            });
        run.wait();
        EXPECT_TRUE(run.done());
        const std::vector<PortStatus> s = run.statuses();
        ASSERT_EQ(s.size(), 4u);
        struct Expected {
            PortState state;
            int exit;
            const char* fault;
            int percent;
            const char* why;
        };
        constexpr Expected kExpected[] = {
            {PortState::Done, 0, "", 100, "a job that succeeds"},
            {PortState::Failed, 1, "0002", 50, "a job that fails keeps its first fault"},
            {PortState::Failed, 1, "", 50, "a job that throws fails, the others go on"},
            {PortState::Done, 0, "", 100, "a job after a failed one in the list"},
        };
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(kExpected[i].why);
            EXPECT_EQ(s[i].port, ports[i]);
            EXPECT_EQ(s[i].state, kExpected[i].state);
            EXPECT_EQ(s[i].exit, kExpected[i].exit);
            EXPECT_EQ(s[i].fault, kExpected[i].fault);
            EXPECT_EQ(s[i].percent, kExpected[i].percent);
            EXPECT_EQ(s[i].generation, "Kadexa V");
            EXPECT_EQ(s[i].serial, "serial of " + ports[i]);
            EXPECT_GE(s[i].time_ms, 0);
        }
        EXPECT_EQ(s[2].phase, "no memory") << "what was thrown is shown";
    }
    // Each port's copies arrive in the order of its changes: working first, the end last.
    ASSERT_EQ(posted.size(), 4u);
    for (const auto& [index, copies] : posted) {
        SCOPED_TRACE(ports[index]);
        ASSERT_GE(copies.size(), 3u);
        EXPECT_EQ(copies.front().state, PortState::Working);
        EXPECT_TRUE(copies.back().state == PortState::Done ||
                    copies.back().state == PortState::Failed);
        for (std::size_t k = 0; k + 1 < copies.size(); ++k)
            EXPECT_EQ(copies[k].state, PortState::Working);
    }
}

TEST(StationRun, NoPortsIsDoneAtOnce) {
    StationRun run({}, [](const std::string&, PortReport&) { return 0; });
    EXPECT_TRUE(run.done());
    EXPECT_TRUE(run.statuses().empty());
}

}  // namespace
}  // namespace kadexa::station
