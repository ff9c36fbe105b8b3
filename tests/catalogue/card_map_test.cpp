// The card map of generations I to V: the system software with the FAT sector inside it,
// entries and install groups as runs, free gaps, the mapping-table area of a mapped card, the
// writes and compaction moves of a plan, and damaged catalogues mapped without a gap.
#include "core/catalogue/card_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/catalogue/install_plan.h"
#include "support/card_image_builder.h"
#include "support/card_map_checks.h"

namespace kadexa::catalogue {
namespace {

using test::fat_entry;

// A run as the tests write it: start, sectors, kind, slot (0 none), name.
struct Want {
    std::uint32_t start, sectors;
    MapKind kind;
    std::uint32_t slot;
    const char* name;
};

CardMap map_of(std::span<const KDX_FatData> slots, std::uint32_t sectors, std::uint32_t card,
               const InstallPlan* plan = nullptr, std::span<const std::uint8_t> marks = {}) {
    FatMapInput in;
    in.slots = slots;
    in.sector_count = sectors;
    in.card_sectors = card;
    in.new_marks = marks;
    in.plan = plan;
    return fat_card_map(in);
}

InstallPlan plan_of(std::span<const KDX_FatData> slots, std::span<const PlanItem> items,
                    std::uint32_t sectors, std::optional<bool> answer = std::nullopt) {
    PlanInput in;
    in.slots = slots;
    in.items = items;
    in.sector_count = sectors;
    in.free_space = sectors;
    in.compacts = true;
    in.system_name = "OBDII";
    in.answer = answer;
    return plan_install(in);
}

void expect_runs(const CardMap& map, const std::vector<Want>& want) {
    test::expect_covers_once(map);
    ASSERT_EQ(map.runs.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        const MapRun& r = map.runs[i];
        EXPECT_EQ(r.start, want[i].start);
        EXPECT_EQ(r.sectors, want[i].sectors);
        EXPECT_STREQ(map_kind_text(r.kind), map_kind_text(want[i].kind));
        EXPECT_EQ(r.slot.value_or(0), want[i].slot);
        EXPECT_EQ(r.name, want[i].name);
        EXPECT_FALSE(r.chain.has_value());
    }
}

TEST(CardMap, FirstGenerationCardWithAGroupAndGaps) {
    const std::vector<KDX_FatData> slots{
        fat_entry(2, "OBDII", 0, 10), fat_entry(2, "AUDI", 20, 10, {}, "V2.00"),
        fat_entry(0, "", 0, 0),  // a free slot between
        fat_entry(2, "BMW", 40, 10), fat_entry(2, "BMW-DATA", 40, 10)};
    expect_runs(map_of(slots, 128, 128), {{0, 1, MapKind::System, 1, "OBDII V1.00"},
                                          {1, 1, MapKind::Catalogue, 0, "FAT"},
                                          {2, 8, MapKind::System, 1, "OBDII V1.00"},
                                          {10, 10, MapKind::Free, 0, ""},
                                          {20, 10, MapKind::Entry, 2, "AUDI V2.00"},
                                          {30, 10, MapKind::Free, 0, ""},
                                          {40, 10, MapKind::Entry, 4, "BMW V1.00 / BMW-DATA V1.00"},
                                          {50, 78, MapKind::Free, 0, ""}});
}

TEST(CardMap, EmptyCardIsTheCatalogueSectorInFreeSpace) {
    expect_runs(map_of({}, 256, 256), {{0, 1, MapKind::Free, 0, ""},
                                       {1, 1, MapKind::Catalogue, 0, "FAT"},
                                       {2, 254, MapKind::Free, 0, ""}});
}

TEST(CardMap, MappedCardKeepsItsTableCopiesAboveTheLogicalSpace) {
    const std::vector<KDX_FatData> slots{fat_entry(2, "SYSTEM", 0, 4),
                                         fat_entry(2, "VW", 90, 10)};  // reaches past the end
    expect_runs(map_of(slots, 96, 128), {{0, 1, MapKind::System, 1, "SYSTEM V1.00"},
                                         {1, 1, MapKind::Catalogue, 0, "FAT"},
                                         {2, 2, MapKind::System, 1, "SYSTEM V1.00"},
                                         {4, 86, MapKind::Free, 0, ""},
                                         {90, 6, MapKind::Entry, 2, "VW V1.00"},
                                         {96, 32, MapKind::Table, 0, "mapping table"}});
}

TEST(CardMap, DamagedCataloguesAreMappedWithoutGapsOrOverlaps) {
    struct Case {
        std::vector<KDX_FatData> slots;
        std::vector<Want> want;
        const char* why;
    };
    const Case kCases[] = {
        {{fat_entry(2, "SYSTEM", 0, 4), fat_entry(2, "A", 10, 10), fat_entry(2, "B", 15, 10)},
         {{0, 1, MapKind::System, 1, "SYSTEM V1.00"},
          {1, 1, MapKind::Catalogue, 0, "FAT"},
          {2, 2, MapKind::System, 1, "SYSTEM V1.00"},
          {4, 6, MapKind::Free, 0, ""},
          {10, 5, MapKind::Entry, 2, "A V1.00"},
          {15, 5, MapKind::Conflict, 0, ""},
          {20, 5, MapKind::Entry, 3, "B V1.00"},
          {25, 7, MapKind::Free, 0, ""}},
         "two entries overlap: the shared sectors are a conflict"},
        {{fat_entry(2, "SYSTEM", 0, 4), fat_entry(2, "A", 1, 2)},
         {{0, 1, MapKind::System, 1, "SYSTEM V1.00"},
          {1, 1, MapKind::Catalogue, 0, "FAT"},
          {2, 1, MapKind::Conflict, 0, ""},
          {3, 1, MapKind::System, 1, "SYSTEM V1.00"},
          {4, 28, MapKind::Free, 0, ""}},
         "an entry over the FAT sector does not take it"},
        {{fat_entry(2, "SYSTEM", 0, 4), fat_entry(2, "FAR", 0xFFFF, 0xFFFF),
          fat_entry(2, "NONE", 8, 0)},
         {{0, 1, MapKind::System, 1, "SYSTEM V1.00"},
          {1, 1, MapKind::Catalogue, 0, "FAT"},
          {2, 2, MapKind::System, 1, "SYSTEM V1.00"},
          {4, 28, MapKind::Free, 0, ""}},
         "an entry past the card, and one of no sectors, hold nothing"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        expect_runs(map_of(c.slots, 32, 32), c.want);
    }
}

TEST(CardMap, SlotsStillToBeWrittenArePlanned) {
    const std::vector<KDX_FatData> slots{fat_entry(2, "OBDII", 0, 4), fat_entry(2, "A", 4, 4)};
    const std::vector<std::uint8_t> marks{0, 1};
    expect_runs(map_of(slots, 16, 16, nullptr, marks), {{0, 1, MapKind::System, 1, "OBDII V1.00"},
                                                        {1, 1, MapKind::Catalogue, 0, "FAT"},
                                                        {2, 2, MapKind::System, 1, "OBDII V1.00"},
                                                        {4, 4, MapKind::Planned, 2, "A V1.00"},
                                                        {8, 8, MapKind::Free, 0, ""}});
}

TEST(CardMap, ThirdGenerationPlanShowsTheCompactionMovesAndTheWrite) {
    const std::vector<KDX_FatData> slots{fat_entry(2, "OBDII", 0, 10), fat_entry(2, "A", 20, 10),
                                         fat_entry(2, "B", 40, 10)};
    const std::vector<PlanItem> items{{fat_entry(2, "C", 0, 51, {}, "V2.00")}};
    const InstallPlan plan = plan_of(slots, items, 100);
    ASSERT_TRUE(plan.all_placed);
    const CardMap map = map_of(slots, 100, 100, &plan);
    expect_runs(map, {{0, 1, MapKind::System, 1, "OBDII V1.00"},
                      {1, 1, MapKind::Catalogue, 0, "FAT"},
                      {2, 8, MapKind::System, 1, "OBDII V1.00"},
                      {10, 10, MapKind::Moved, 2, "A V1.00"},
                      {20, 10, MapKind::Moved, 3, "B V1.00"},
                      {30, 51, MapKind::Planned, 4, "C V2.00"},
                      {81, 19, MapKind::Free, 0, ""}});
    EXPECT_EQ(map.moves, (std::vector<EntryMove>{{20, 10, 10}, {40, 20, 10}}));
}

TEST(CardMap, SystemReplacedInPlaceIsPlannedAroundTheCatalogue) {
    const std::vector<KDX_FatData> slots{fat_entry(2, "OBDII", 0, 4)};
    const std::vector<PlanItem> items{{fat_entry(2, "OBDII", 0, 3, {}, "V4.00")}};
    const InstallPlan plan = plan_of(slots, items, 8, true);
    expect_runs(map_of(slots, 8, 8, &plan), {{0, 1, MapKind::Planned, 1, "OBDII V4.00"},
                                             {1, 1, MapKind::Catalogue, 0, "FAT"},
                                             {2, 1, MapKind::Planned, 1, "OBDII V4.00"},
                                             {3, 5, MapKind::Free, 0, ""}});
}

}  // namespace
}  // namespace kadexa::catalogue
