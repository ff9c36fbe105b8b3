// The generation-6 layout numbers from a card's unit count.
#include "core/fs6/layout.h"

#include <gtest/gtest.h>

namespace kadexa::fs6 {
namespace {

// Feeds unit counts to layout_for and compares all four results at once. Two is added before
// rounding up to a multiple of 16384, so 16383 becomes 16385 and needs two table units, hence
// 32768, 2, 8 and 2048, while 16382 still fits one.
TEST(Fs6Layout, UnitsPlusTwoRoundUpToWholeTableUnits) {
    struct Case {
        std::uint32_t n_max;
        Layout want;
        const char* why;
    };
    constexpr Case cases[] = {
        {32768, {49152, 3, 12, 3072}, "the worked example: the UAT in the last three units"},
        {16382, {16384, 1, 4, 1024}, "units plus two fill one table unit exactly"},
        {16383, {32768, 2, 8, 2048}, "one more unit needs a second table unit"},
        {0, {16384, 1, 4, 1024}, "an empty answer still gives one table unit"},
        {0xFFFFFFFFu - 32768,
         {0xFFFFC000u, 0x3FFFF, 0xFFFFC, 0xFFFFC00},
         "a count near the 32-bit limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(layout_for(c.n_max), c.want);
    }
}

}  // namespace
}  // namespace kadexa::fs6
