// Where a loaded item goes: first fit from the bottom, the room for a larger system software,
// the system and old-system tests and the duplicate test.
#include "core/catalogue/placement.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/card_image_builder.h"

namespace kadexa::catalogue {
namespace {

using test::fat_entry;

// System at 0-9, entries at 20-29 and 40-49.
std::vector<KDX_FatData> three_islands() {
    // Each entry is ten sectors long, so the islands leave two gaps of ten, 10-19 and 30-39, and
    // the last entry ends at 50. In all 30 sectors are used. Most expected numbers below follow
    // from this layout.
    return {fat_entry(2, "OBDII", 0, 10), fat_entry(2, "A", 20, 10), fat_entry(2, "B", 40, 10)};
}

// The search gets the slots and the size but no card size, so it can return a start from which the
// item runs off the card. Size 51 at start 50 would end at 101.
TEST(FirstFit, TakesTheLowestGapThatHoldsTheItemElseTheEnd) {
    struct Case {
        std::uint32_t size;
        std::uint64_t start;
        const char* why;
    };
    constexpr Case cases[] = {
        {10, 10, "the first inner gap holds exactly 10"},
        {1, 10, "a small item takes the lowest gap"},
        {11, 50, "both inner gaps hold only 10: after the last entry"},
        {51, 50, "placed after the last entry, past a card of 100: the caller compacts"},
    };
    const std::vector<KDX_FatData> slots = three_islands();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(first_fit(slots, c.size), c.start);
    }
}

// With a single entry there is no inner gap, so the start is the system's end, 0 + 7, whatever the
// size asked for.
TEST(FirstFit, SystemOnlyCardPutsTheItemRightAfterIt) {
    const std::vector<KDX_FatData> slots{fat_entry(2, "OBDII", 0, 7)};
    EXPECT_EQ(first_fit(slots, 30), 7u);
}

TEST(FirstFit, FreeSlotsAndGroupsDoNotCountAsOccupied) {
    std::vector<KDX_FatData> slots = three_islands();
    // Start and Sectors stay as they were, so Kind alone must decide whether a slot takes up room.
    slots[1].Kind = 0;                            // 20-29 removed, not yet programmed
    // It lies on the same ten sectors as B, so the end of the last entry must stay at 50 and not
    // move to 60.
    slots.push_back(fat_entry(2, "B2", 40, 10));  // B's group partner
    EXPECT_EQ(first_fit(slots, 30), 10u);         // 10-39 is free now
    EXPECT_EQ(first_fit(slots, 31), 50u);
}

// Nissan (20-23) and Infiniti (20-22) share a start: the group holds four sectors, whichever
// slot comes first and wherever the group lies.
TEST(GroupExtent, AGroupOfUnequalSizesTakesItsLargestMember) {
    // Each row checks two results on the same slots, the place found for the size and the end of
    // the last entry. Sizes come in pairs around the limit, 10 and 11 or 6 and 7, so an error of
    // one sector shows up.
    struct Case {
        std::vector<KDX_FatData> slots;
        std::uint32_t size;
        std::uint64_t start, end;
        const char* why;
    };
    const KDX_FatData system = fat_entry(2, "OBDII", 0, 10);
    const KDX_FatData nissan = fat_entry(2, "Nissan", 20, 4),
                      infiniti = fat_entry(2, "Infiniti", 20, 3);
    // The low group covers 10-13 and b covers 20-24, which leaves 14-19, six sectors. Measured by
    // the smaller member the gap would seem to start at 13 and hold seven.
    const KDX_FatData low_nissan = fat_entry(2, "Nissan", 10, 4),
                      low_infiniti = fat_entry(2, "Infiniti", 10, 3), b = fat_entry(2, "B", 20, 5);
    const Case cases[] = {
        {{system, nissan, infiniti}, 11, 24, 24, "the larger member in the lower slot"},
        {{system, infiniti, nissan}, 11, 24, 24, "the larger member in the higher slot"},
        {{system, nissan, infiniti}, 10, 10, 24, "the gap below the group still fits"},
        {{system, low_nissan, low_infiniti, b}, 6, 14, 25, "a gap above the group is its size"},
        {{system, low_nissan, low_infiniti, b}, 7, 25, 25, "one more does not fit there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(first_fit(c.slots, c.size), c.start);
        // The end is the first sector after the highest entry, so it equals the start found
        // whenever no gap is large enough: 20 + 4 = 24, not the 23 of the smaller member.
        EXPECT_EQ(end_of_last(c.slots), c.end);
    }
    EXPECT_EQ(group_extent(cases[0].slots, 20), 4u);
    // Sector 21 lies inside the group, but the lookup goes by the exact start and answers zero for
    // anything else.
    EXPECT_EQ(group_extent(cases[0].slots, 21), 0u) << "no entry starts there";
}

TEST(SystemFits, RoomRunsToTheLowestOtherEntryOrTheCardsEnd) {
    struct Case {
        std::vector<KDX_FatData> slots;
        std::uint32_t size;
        bool fits;
        const char* why;
    };
    std::vector<KDX_FatData> freed = three_islands();
    freed[1].Kind = freed[2].Kind = 0;
    // The entries are packed against the top of a card of 100, so 0-69 is free and the system's
    // own copy is at 70-79. A new system of 80 sectors covers that copy and stops just short of A
    // at 80.
    std::vector<KDX_FatData> moved_up{fat_entry(2, "OBDII", 70, 10), fat_entry(2, "A", 80, 10),
                                      fat_entry(2, "B", 90, 10)};
    const Case cases[] = {
        {three_islands(), 10, true, "the same size, in place"},
        {three_islands(), 20, true, "up to the next entry at 20"},
        {three_islands(), 21, false, "one more than the room before the next entry"},
        {freed, 100, true, "nothing used above the system: up to the card's end"},
        {freed, 101, false, "not past the card's end"},
        {moved_up, 80, true, "after an upward compaction the old system copy is free"},
        {moved_up, 81, false, "the lowest other entry bounds it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(system_fits(c.slots, c.size, 100), c.fits);
    }
}

TEST(SystemTests, NameIsAPrefixTestAndOldNinetyOneVersionsAreRefused) {
    EXPECT_TRUE(is_system_name("OBDII", "OBDII"));
    EXPECT_TRUE(is_system_name("OBDII_NEW", "OBDII"));
    EXPECT_FALSE(is_system_name("obdii", "OBDII"));
    EXPECT_FALSE(is_system_name("OBD", "OBDII"));
    // A plain prefix test would say yes here, because every name begins with the empty string, so
    // this case has to be refused separately.
    EXPECT_FALSE(is_system_name("ANY", ""));  // an unknown system name names nothing

    struct Case {
        const char* version;
        bool refused;
        const char* why;
    };
    // Major and minor are judged together: 3.4 is refused and 3.5 accepted, while 4.0 passes
    // although its minor is below 5.
    constexpr Case cases[] = {
        {"91 V3.4", true, "minor below 5"},
        {"91 V3.5", false, "V3.5 is new enough"},
        {"91 V2.9", true, "major below 3"},
        {"91 V4.0", false, "major above 3"},
        {"91 v3.0", true, "a lower-case v counts"},
        {"51 V1.0", false, "only the 91 series is checked"},
        {"91 V3", true, "nothing two places on counts as below"},
        {"91 W4.0 V2.0", true, "every V is looked at"},
        {"91 ABC", false, "no V at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(system_version_refused(c.version), c.refused);
    }
}

TEST(PackedFree, TheCardLessEveryEntryWithGroupsCountedOnce) {
    std::vector<KDX_FatData> slots = three_islands();
    // 100 less the 30 sectors of the three islands.
    EXPECT_EQ(packed_free(slots, 100), 70u);
    slots.push_back(fat_entry(2, "B2", 40, 10));
    slots[1].Kind = 0;
    // A no longer counts and B2 shares B's sectors, so 20 sectors are in use and 80 remain.
    EXPECT_EQ(packed_free(slots, 100), 80u);
    // The 20 sectors in use exceed a card of 15; the result stops at zero instead of wrapping
    // round to a huge number.
    EXPECT_EQ(packed_free(slots, 15), 0u);
}

TEST(SameEntry, NameAndVersionMustBothMatchOnAUsedEntry) {
    std::vector<KDX_FatData> slots = three_islands();
    // The entry asked about starts at 0 with 3 sectors, while A lies at 20 with 10, so place and
    // size play no part in the comparison.
    EXPECT_TRUE(has_same_entry(slots, fat_entry(2, "A", 0, 3)));
    EXPECT_FALSE(has_same_entry(slots, fat_entry(2, "A", 0, 3, {}, "V2.00")));
    EXPECT_FALSE(has_same_entry(slots, fat_entry(2, "C", 0, 3)));
    slots[1].Kind = 0;
    EXPECT_FALSE(has_same_entry(slots, fat_entry(2, "A", 0, 3)));
}

}  // namespace
}  // namespace kadexa::catalogue
