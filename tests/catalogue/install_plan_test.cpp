// The install plan: where items go on the card with 0-9, 20-29 and 40-49 used, the system
// software replaced in place or after an upward compaction, the questions and their answers,
// and the refusals that end a pass.
#include "core/catalogue/install_plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/card_image_builder.h"

namespace kadexa::catalogue {
namespace {

using test::fat_entry;
// Runs plan_install on catalogues small enough to check by hand and compares outcomes, starts,
// moves and questions. Each test builds slots and items, passes them through input(), changes the
// fields its case is about, and reads the plan. No card is involved: answers are given in advance
// and moves are only listed. The plan also carries the resulting slots, so a test can see what the
// catalogue would become.
constexpr std::uint32_t kCard = 100;

// Leaves three gaps on the 100 sectors: 10-19, 30-39 and 50-99. That is 70 free sectors, but no
// more than 50 in one piece.
std::vector<KDX_FatData> three_used() {
    return {fat_entry(2, "SYSTEM", 0, 10), fat_entry(2, "A", 20, 10), fat_entry(2, "B", 40, 10)};
}

// The defaults are a card that may be packed and a user who gives no answer. The free space is set
// to the whole card, more than is really free, so it refuses nothing by itself unless a test
// lowers it.
PlanInput input(const std::vector<KDX_FatData>& slots, const std::vector<PlanItem>& items) {
    return {.slots = slots,
            .items = items,
            .sector_count = kCard,
            .free_space = kCard,
            .compacts = true,
            .system_name = "SYSTEM",
            .asks_nothing = false,
            .system_too_old = false,
            .answer = std::nullopt,
            .packs_with = nullptr};
}

PlanItem item(const char* name, std::uint32_t sectors, const char* version = "V2.00") {
    return {fat_entry(2, name, 0, sectors, {}, version)};
}

TEST(InstallPlan, FirstFitFromTheBottomOrAfterADownwardCompaction) {
    struct Case {
        std::uint32_t sectors;
        bool compacts;
        PlanOutcome outcome;
        std::uint32_t start;
        std::vector<EntryMove> moves;
        const char* why;
    };
    // 51 sectors do not fit the largest gap of 50. Packing moves A from 20 to 10 and B from 40 to
    // 20, which frees everything from 30 up, 70 sectors in one piece. 51 then fits and 71 does
    // not.
    const Case kCases[] = {
        {10, true, PlanOutcome::Placed, 10, {}, "fills the gap above the system exactly"},
        {11, true, PlanOutcome::Placed, 50, {}, "no gap holds it: after the last entry"},
        {51, true, PlanOutcome::Placed, 30, {{20, 10, 10}, {40, 20, 10}}, "fits once packed"},
        {51, false, PlanOutcome::Refused, 0, {}, "a mapped card is not packed at install"},
        {71, true, PlanOutcome::Refused, 0, {}, "more than the packed free space"},
    };
    const std::vector<KDX_FatData> slots = three_used();
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        const std::vector<PlanItem> items{item("C", k.sectors)};
        PlanInput in = input(slots, items);
        in.compacts = k.compacts;
        const InstallPlan plan = plan_install(in);
        ASSERT_EQ(plan.items.size(), 1u);
        EXPECT_EQ(plan.items[0].outcome, k.outcome) << plan.items[0].reason;
        EXPECT_EQ(plan.items[0].moves, k.moves);
        if (k.outcome != PlanOutcome::Placed) {
            EXPECT_FALSE(plan.all_placed);
            // A refused item must not leave its mark on the catalogue: the slots are as many as
            // before.
            EXPECT_EQ(plan.slots.size(), slots.size());
            continue;
        }
        EXPECT_TRUE(plan.all_placed);
        EXPECT_EQ(plan.items[0].start, k.start);
        ASSERT_EQ(plan.slots.size(), 4u);
        EXPECT_EQ(plan.slots[3].Start, k.start);
        // Moved entries are written again and count as well. For 51 sectors after two moves of 10,
        // the total is 51 + 20 = 71.
        std::uint64_t moved = 0;
        for (const EntryMove& m : k.moves) moved += m.sectors;
        EXPECT_EQ(plan.sectors_written, k.sectors + moved);
    }
}

TEST(InstallPlan, SystemSoftwareInPlaceOrAfterAnUpwardCompaction) {
    struct Case {
        std::uint32_t sectors;
        std::optional<bool> answer;
        PlanOutcome outcome;
        std::uint32_t start;
        std::vector<EntryMove> moves;
        const char* why;
    };
    // 25 sectors from 0 would run into A at 20. So B goes to 90, A to 80 and the old system
    // software to 70, highest first, and each lands on sectors that no entry still waiting to move
    // occupies.
    const Case kCases[] = {
        {10, true, PlanOutcome::ReplacesSystem, 0, {}, "the same size, in place"},
        {25,
         true,
         PlanOutcome::ReplacesSystem,
         0,
         {{40, 90, 10}, {20, 80, 10}, {0, 70, 10}},
         "packed up, the old system software's copy too"},
        {10, false, PlanOutcome::Placed, 10, {}, "declined: placed as any other item"},
        {10, std::nullopt, PlanOutcome::Placed, 10, {}, "no answer counts as No"},
    };
    const std::vector<KDX_FatData> slots = three_used();
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        const std::vector<PlanItem> items{item("SYSTEM", k.sectors)};
        PlanInput in = input(slots, items);
        in.answer = k.answer;
        const InstallPlan plan = plan_install(in);
        ASSERT_EQ(plan.items.size(), 1u);
        const PlannedItem& p = plan.items[0];
        EXPECT_EQ(p.outcome, k.outcome) << p.reason;
        EXPECT_EQ(p.start, k.start);
        EXPECT_EQ(p.moves, k.moves);
        ASSERT_EQ(p.questions.size(), 1u);
        EXPECT_NE(p.questions[0].find("overwrite"), std::string::npos);
        // Slot 0 takes the new version only when the system software is replaced. After a No it
        // keeps V1.00, and the new one is an additional entry.
        EXPECT_EQ(fat_text(plan.slots[0].Version),
                  k.outcome == PlanOutcome::ReplacesSystem ? "V2.00" : "V1.00");
    }
}

TEST(InstallPlan, ADuplicateOnlyAfterYesAndEditionFourAsksNothing) {
    struct Case {
        std::optional<bool> answer;
        bool asks_nothing;
        PlanOutcome outcome;
        std::size_t questions;
        const char* why;
    };
    // In the last case the answer is No and the item is still placed, which shows that
    // asks_nothing skips the question instead of answering it.
    const Case kCases[] = {
        {true, false, PlanOutcome::Placed, 1, "Yes installs it again"},
        {false, false, PlanOutcome::Skipped, 1, "No leaves it out"},
        {std::nullopt, false, PlanOutcome::Skipped, 1, "no answer is No"},
        {false, true, PlanOutcome::Placed, 0, "edition 4 places it without a question"},
    };
    const std::vector<KDX_FatData> slots = three_used();
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        // Name and version both equal those of the installed A, which makes this a duplicate. Its
        // 5 sectors fit the first gap, so space plays no part in the outcome.
        const std::vector<PlanItem> items{item("A", 5, "V1.00")};
        PlanInput in = input(slots, items);
        in.answer = k.answer;
        in.asks_nothing = k.asks_nothing;
        const InstallPlan plan = plan_install(in);
        ASSERT_EQ(plan.items.size(), 1u);
        EXPECT_EQ(plan.items[0].outcome, k.outcome);
        EXPECT_EQ(plan.items[0].questions.size(), k.questions);
    }
}

TEST(InstallPlan, SystemSoftwareFirstAndARefusalEndsItsPass) {
    struct Case {
        std::vector<KDX_FatData> slots;
        std::vector<PlanItem> items;
        bool compacts;
        std::uint64_t free_space;
        std::vector<PlanOutcome> outcomes;  // system first, then the list order
        const char* why;
    };
    using O = PlanOutcome;
    // In the first case SYSTEM comes second in the list but first in the plan. In the third, C
    // would fit the gap at 10, yet is not reached because BIG with 60 sectors was refused before
    // it. In the fourth, 2 + 2 sectors exceed the 3 free ones, so both are refused although either
    // alone would fit.
    const Case kCases[] = {
        {{},
         {item("A", 3), item("SYSTEM", 2)},
         true,
         kCard,
         {O::ReplacesSystem, O::Placed},
         "an empty card takes the system software first"},
        {{}, {item("A", 3)}, true, kCard, {O::Refused}, "nothing before the system software"},
        {three_used(),
         {item("BIG", 60), item("C", 2)},
         false,
         kCard,
         {O::Refused, O::NotReached},
         "the items after a refusal are not placed"},
        {three_used(),
         {item("C", 2), item("D", 2)},
         true,
         3,
         {O::Refused, O::Refused},
         "the free space is checked for all of them first"},
        {three_used(),
         {item("SYSTEM", 2, "91V3.4")},
         true,
         kCard,
         {O::Skipped},
         "an old 91 system software is left out"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        PlanInput in = input(k.slots, k.items);
        in.compacts = k.compacts;
        in.free_space = k.free_space;
        // Every question gets a Yes, so no outcome here comes from a refusal by the user; the old
        // 91 system software is skipped in spite of it.
        in.answer = true;
        const InstallPlan plan = plan_install(in);
        // The sizes have to match before the loop below, which indexes the plan by the expected
        // outcomes.
        ASSERT_EQ(plan.items.size(), k.outcomes.size());
        for (std::size_t i = 0; i < k.outcomes.size(); ++i)
            EXPECT_EQ(plan.items[i].outcome, k.outcomes[i])
                << plan.items[i].name << ": " << plan.items[i].reason;
    }
}

TEST(InstallPlan, AMappedCardListsItsItemsWhereTheCatalogueWritePacksThem) {
    // The groups go to the top of the logical space when the catalogue is written.
    const std::vector<KDX_FatData> slots{fat_entry(2, "SYSTEM", 0, 2)};
    const std::vector<PlanItem> items{item("A", 3), item("B", 2)};
    const MappingTable table = fresh_mapping_table();
    PlanInput in = input(slots, items);
    in.compacts = false;
    in.packs_with = &table;
    const InstallPlan plan = plan_install(in);
    ASSERT_EQ(plan.items.size(), 2u);
    // A and B need 3 + 2 = 5 sectors and end at the top in their list order: A on 95-97, B on
    // 98-99.
    EXPECT_EQ(plan.items[0].start, kCard - 5);
    EXPECT_EQ(plan.items[1].start, kCard - 2);
    ASSERT_EQ(plan.slots.size(), 3u);
    EXPECT_EQ(plan.slots[0].Start, 0u) << "the system software stays";
    // The same input without the table shows the plain first fit for comparison: A directly behind
    // the system software at 2, B behind it at 5.
    in.packs_with = nullptr;
    const InstallPlan unpacked = plan_install(in);
    EXPECT_EQ(unpacked.items[0].start, 2u);
    EXPECT_EQ(unpacked.items[1].start, 5u);
}

// A group of unequal sizes holds its largest member's sectors, on the card (Nissan 20-23 and
// Infiniti 20-22) and when loaded (3 and 4 sectors sharing their data).
TEST(InstallPlan, AGroupOfUnequalSizesTakesItsLargestMember) {
    struct Case {
        bool larger_first;
        bool compacts;
        std::uint32_t start;
        const char* why;
    };
    constexpr Case cases[] = {
        {true, true, 24, "the larger member in the lower slot"},
        {false, true, 24, "the larger member in the higher slot"},
        {true, false, 24, "a mapped card"},
    };
    const KDX_FatData nissan = fat_entry(2, "Nissan", 20, 4),
                      infiniti = fat_entry(2, "Infiniti", 20, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<KDX_FatData> slots{fat_entry(2, "SYSTEM", 0, 10)};
        slots.push_back(c.larger_first ? nissan : infiniti);
        slots.push_back(c.larger_first ? infiniti : nissan);
        PlanItem loaded = item("G", 3);
        loaded.entries = 2;
        loaded.extent = 4;
        const std::vector<PlanItem> items{item("C", 11), loaded, item("D", 1)};
        PlanInput in = input(slots, items);
        in.compacts = c.compacts;
        const InstallPlan plan = plan_install(in);
        ASSERT_EQ(plan.items.size(), 3u);
        EXPECT_EQ(plan.items[0].start, c.start) << "after the group's fourth sector";
        EXPECT_EQ(plan.items[1].start, 10u) << "the gap below the group";
        EXPECT_EQ(plan.items[1].sectors, 4u);
        EXPECT_EQ(plan.items[2].start, 14u) << "after the loaded group's fourth sector";
        EXPECT_EQ(plan.sectors_written, 11u + 4u + 1u);
    }
}

TEST(InstallPlan, AWholeCardIsPlannedFromItsCatalogueAlone) {
    // A generation III card of 1024 sectors: the packing is planned without its data.
    std::vector<KDX_FatData> slots{fat_entry(2, "SYSTEM", 0, 2), fat_entry(2, "A", 500, 10)};
    // The gaps 2-499 and 510-1023 add up to 498 + 514 = 1012 sectors. 1015 is too many even after
    // packing, although the stated free space of 1024 would allow it.
    const std::vector<PlanItem> items{item("C", 1015)};
    PlanInput in = input(slots, items);
    in.sector_count = 1024;
    in.free_space = 1024;
    const InstallPlan plan = plan_install(in);
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(plan.items[0].outcome, PlanOutcome::Refused);
    // 1000 sectors fit neither gap but do fit once A has moved from 500 to 2. The item then starts
    // at 12 and ends at 1012, within the 1024 sectors.
    const std::vector<PlanItem> fits{item("C", 1000)};
    in.items = fits;
    const InstallPlan packed = plan_install(in);
    ASSERT_EQ(packed.items.size(), 1u);
    EXPECT_EQ(packed.items[0].outcome, PlanOutcome::Placed);
    EXPECT_EQ(packed.items[0].moves, (std::vector<EntryMove>{{500, 2, 10}}));
    EXPECT_EQ(packed.items[0].start, 12u);
}

// The install applies the plan with its own questions and compactions: the plan asks it, and
// places on the catalogue the card's compaction leaves, or refuses when that failed.
TEST(InstallPlan, TheInstallAnswersAndCompactsForThePlan) {
    struct Case {
        std::uint32_t sectors;
        bool packs;
        PlanOutcome outcome;
        PlanReason why_not;
        std::uint32_t start;
        const char* why;
    };
    constexpr Case kCases[] = {
        {5, true, PlanOutcome::Placed, PlanReason::None, 10, "a gap: no compaction"},
        {51, true, PlanOutcome::Placed, PlanReason::None, 30, "after the card's compaction"},
        {51, false, PlanOutcome::Refused, PlanReason::CompactionFailed, 0, "compaction failed"},
    };
    const std::vector<KDX_FatData> slots = three_used();
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        std::vector<PlanQuestion> asked;
        std::vector<CompactionWay> ran;
        const PlanActions acts{
            .ask =
                [&](PlanQuestion q) {
                    asked.push_back(q);
                    return true;
                },
            .compact = [&](CompactionWay way) -> std::optional<std::vector<KDX_FatData>> {
                ran.push_back(way);
                if (!k.packs) return std::nullopt;
                return std::vector<KDX_FatData>{slots[0], fat_entry(2, "A", 10, 10),
                                                fat_entry(2, "B", 20, 10)};
            }};
        const std::vector<PlanItem> items{item("A", k.sectors, "V1.00")};
        PlanInput in = input(slots, items);
        in.answer = false;  // the install's own answer counts, not this one
        in.acts = &acts;
        const InstallPlan plan = place_items(in);
        ASSERT_EQ(plan.items.size(), 1u);
        const PlannedItem& p = plan.items[0];
        EXPECT_EQ(p.outcome, k.outcome) << p.reason;
        EXPECT_EQ(p.why, k.why_not);
        EXPECT_EQ(asked, std::vector<PlanQuestion>{PlanQuestion::InstallAgain});
        EXPECT_EQ(ran.size(), k.sectors > 10 ? 1u : 0u);
        EXPECT_EQ(p.start, k.start);
    }
}

// A loaded group known entry by entry joins the catalogue as it is, so a later item that
// equals its second entry is a duplicate.
TEST(InstallPlan, AGroupKnownByItsMembersJoinsTheCatalogueAsItIs) {
    PlanItem group = item("G", 3);
    group.entries = 2;
    group.members = {fat_entry(2, "G", 0, 3, {}, "V2.00"), fat_entry(2, "H", 0, 4, {}, "V2.00")};
    group.extent = 4;
    const std::vector<PlanItem> items{group, item("H", 1)};
    const std::vector<KDX_FatData> slots = three_used();
    const InstallPlan plan = plan_install(input(slots, items));
    ASSERT_EQ(plan.items.size(), 2u);
    EXPECT_EQ(plan.items[0].outcome, PlanOutcome::Placed);
    ASSERT_EQ(plan.slots.size(), 5u);
    EXPECT_EQ(fat_text(plan.slots[4].Name), "H");
    EXPECT_EQ(plan.slots[4].Sectors, 4u);
    EXPECT_EQ(plan.items[1].outcome, PlanOutcome::Skipped);
    EXPECT_EQ(plan.items[1].why, PlanReason::AnsweredNo);
}

}  // namespace
}  // namespace kadexa::catalogue
