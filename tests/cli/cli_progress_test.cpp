// The time left the progress line shows: the rate so far, only once it can be told.
#include <gtest/gtest.h>

#include "cli/cli_session.h"

namespace kadexa::cli {
namespace {

TEST(TimeLeft, TheRateSoFarGivesTheRestOnceItCanBeTold) {
    struct Case {
        int percent;
        std::uint64_t elapsed_ms;
        const char* left;
        const char* why;
    };
    constexpr Case kCases[] = {
        {50, 10000, "0:10 left", "half done in 10 s"},
        {25, 30000, "1:30 left", "a quarter in 30 s"},
        {1, 3000, "4:57 left", "the first percent"},
        {99, 99000, "0:01 left", "the last second rounds up"},
        {50, 1000, "", "too soon to tell"},
        {0, 60000, "", "nothing done yet"},
        {100, 60000, "", "done"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(time_left(c.percent, c.elapsed_ms), c.left);
    }
}

}  // namespace
}  // namespace kadexa::cli
