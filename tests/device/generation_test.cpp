// The generation codes keep their stored values, and each question about a generation
// answers for exactly the generations it names.
#include "core/device/generation.h"

#include <gtest/gtest.h>

namespace kadexa {
namespace {

// Pins the numeric code of each listed generation and the answers of is_framed, has_mapping_table
// and is_mapped for it, one row at a time. The last two questions are not the same:
// KDX6_Pre_Command is mapped but has no mapping table. KDX6 answers no to all three, as does the
// unlisted code 7, so a predicate written as a range such as "4 and up" would fail.
TEST(Generation, CodesAndQuestions) {
    struct Case {
        Generation g;
        std::uint8_t code;
        bool framed, mapping_table, mapped;
        const char* why;
    };
    constexpr Case cases[] = {
        {Generation::KDX1, 0, true, false, false, "Kadexa I"},
        {Generation::KDX2, 1, true, false, false, "Kadexa II"},
        {Generation::KDX3, 2, false, false, false, "Kadexa III"},
        {Generation::KDX4, 3, false, true, true, "Kadexa IV"},
        {Generation::KDX5, 4, false, true, true, "Kadexa V"},
        {Generation::KDX6, 5, false, false, false, "Kadexa VI in its command mode"},
        {Generation::KDX6_Pre_Command, 6, false, false, true, "Kadexa VI before it"},
        {Generation{7}, 7, false, false, false, "an unknown code is none of them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(generation_code(c.g), c.code);
        EXPECT_EQ(is_framed(c.g), c.framed);
        EXPECT_EQ(has_mapping_table(c.g), c.mapping_table);
        EXPECT_EQ(is_mapped(c.g), c.mapped);
    }
}

}  // namespace
}  // namespace kadexa
