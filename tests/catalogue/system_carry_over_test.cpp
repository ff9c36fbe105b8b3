// The carry-over plan of an old-layout generation-VI card's system software.
#include "core/catalogue/system_carry_over.h"

#include <gtest/gtest.h>

#include "core/catalogue/catalogue_state.h"

namespace kadexa::catalogue {
namespace {

// Plans where each sector of the system software gets its content: a physical sector, zeros or a
// blank. The bytes of a mapping sector become words in carried_mappings, and system_carry_over
// turns such words and a sector count into the plan or refuses the count. The name lines are made
// from the catalogue entry alone.
TEST(SystemCarryOver, SectorsOneAndTwoAreZeroAndUnmappedOnesErased) {
    std::vector<std::uint16_t> m(kCarriedMappings, kUnmapped);
    m[0] = 40;
    // Physical sector 41 must not turn up in the plan, since logical sector 1 is zero even when
    // mapped. Sector 2 is unmapped and still zero, whereas the unmapped sector 4 is blank.
    m[1] = 41;
    m[3] = 43;
    const auto plan = system_carry_over(m, 5);
    ASSERT_TRUE(plan.ok());
    const std::vector<CarriedSector> want{{CarrySource::Physical, 40},
                                          {CarrySource::Zero, 0},
                                          {CarrySource::Zero, 0},
                                          {CarrySource::Physical, 43},
                                          {CarrySource::Blank, 0}};
    EXPECT_EQ(plan.value(), want);
}

TEST(SystemCarryOver, MoreSectorsThanTheMappingsCarriedIsRefused) {
    const std::vector<std::uint16_t> m(kCarriedMappings, 7);
    struct Case {
        std::uint32_t sectors;
        bool ok;
        const char* why;
    };
    constexpr Case cases[] = {
        {21, true, "all 21 mappings"},
        {22, false, "one sector more than the conversion reads"},
        {0xFFFFFFFF, false, "a count from a damaged entry"},
        {0, true, "an empty system software"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(system_carry_over(m, c.sectors).ok(), c.ok);
    }
}

TEST(SystemCarryOver, TheMappingsAreBigEndianWordsAndAShortSectorLeavesTheRestUnmapped) {
    // Two whole words and one odd byte: 0xFF has no partner, so m[2] stays unmapped.
    const std::vector<std::uint8_t> sector{0x12, 0x34, 0x00, 0x05, 0xFF};
    const auto m = carried_mappings(sector);
    ASSERT_EQ(m.size(), kCarriedMappings);
    EXPECT_EQ(m[0], 0x1234);
    EXPECT_EQ(m[1], 5);
    EXPECT_EQ(m[2], kUnmapped);
}

TEST(SystemCarryOver, TheNameLinesLeaveOutEmptyVersions) {
    KDX_FatData e;
    e.Name = make_fat_text("SYSTEM");
    e.VersionExt = make_fat_text("B");
    EXPECT_EQ(system_name_lines(e), "SYSTEM\nB");
    e.Version = make_fat_text("V1");
    EXPECT_EQ(system_name_lines(e), "SYSTEM\nV1\nB");
}

}  // namespace
}  // namespace kadexa::catalogue
