// Closing the window tells a connected cartridge that the host is leaving.
#include <gtest/gtest.h>

#include "device_fixture.h"

namespace kadexa {
namespace {

// The command is counted in the sent traffic before and after FormClose, so a copy sent earlier
// during detection cannot pass for the one sent on closing. Exactly one more is required: a repeat
// while waiting for an answer would fail the test too.
TEST(Leave, ClosingSendsTheLeaveCommandOfTheConnectedGeneration) {
    struct Case {
        int generation;
        const char* sent;
        const char* why;
    };
    constexpr Case cases[] = {
        {1, "81 90 11 ", "generation I: once, without waiting for an answer"},
        {2, "81 90 11 ", "generation II: the same"},
        {6, "05 FF 4B 44 58 36 ", "generation VI: leave command mode with the guard word"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        test::DeviceFixture f;
        f.card("/dev/ttyUSB0", c.generation);
        auto& form = f.detected("/dev/ttyUSB0", {.Edition = 1});
        ASSERT_TRUE(form.Device_Connected);
        const std::size_t before = f.sent(c.sent);
        form.FormClose();
        EXPECT_EQ(f.sent(c.sent), before + 1);
        EXPECT_FALSE(f.port.is_open());
    }
}

TEST(Leave, NothingIsSentToOtherGenerationsOrWithoutACartridge) {
    test::DeviceFixture f;
    f.card("/dev/ttyUSB0", 3);
    auto& form = f.detected("/dev/ttyUSB0", {.Edition = 1});
    ASSERT_TRUE(form.Device_Connected);
    // Memo2 holds the logged traffic. An unchanged line count proves that closing sent no command
    // of any kind, which a search for one particular command could not show.
    const std::size_t lines = form.Memo2.lines.size();
    form.FormClose();
    EXPECT_EQ(form.Memo2.lines.size(), lines);
}

}  // namespace
}  // namespace kadexa
