// The remove command on a detected simulated card: the confirmation, the system software kept,
// groups and folders (also one start shown as two rows), the release of a mapped card's sectors,
// and the editions that program at once or ask nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/install_fixture.h"

namespace kadexa {
namespace {

using test::fat_entry;
using test::InstallFixture;

// Tests compare the complete list of box texts, so a box too many, one missing or one in another
// order fails as well.
const std::string kCannotRemoveSystem = "Cannot remove system file!!";

// A card of generation gen with the system software in sectors 0 and 1 and the entries given.
TForm_MAIN& detect_card(InstallFixture& f, int gen, const std::vector<KDX_FatData>& entries,
                        BuildSettings build) {
    // Generations 4 and 5 are built with a mapping table and name their system entry differently;
    // the others use the sector count handed in by the fixture.
    const bool mapped = gen == 4 || gen == 5;
    return f.detect(
        gen,
        [&](std::uint32_t sectors) {
            test::CardImageBuilder card(mapped ? 7968 : sectors, mapped);
            // The system entry goes in first and slots count from 1, so the first of the given
            // entries lands in slot 2. Tests that read FatData_CARD by index depend on this order.
            card.entry(fat_entry(2, mapped ? "SYSTEM" : "OBDII", 0, 2));
            for (const KDX_FatData& e : entries) card.entry(e);
            if (mapped) card.table_at(7998, 7999);
            return card.build();
        },
        build);
}

// FORD in US; BMW and the group X5 / X6 in Europe.
const std::vector<KDX_FatData> kCard{
    fat_entry(2, "FORD", 2, 3, "US"),
    fat_entry(2, "BMW", 5, 2, "Europe"),
    fat_entry(2, "X5", 7, 4, "Europe"),
    fat_entry(2, "X6", 7, 4, "Europe"),
};

// With no row selected the command takes every row, the system row included, and that row then
// brings up the refusal as a second box.
TEST(RemoveCommand, DeleteWithNothingSelectedRemovesAllButTheSystemSoftware) {
    InstallFixture f;
    TForm_MAIN& form = detect_card(f, 3, kCard, {.Edition = 1});
    ASSERT_EQ(form.ListView_FAT_OUT.items.size(), 3u) << "[Europe], [US] and the system row";
    f.dialogs.answers = {BoxAnswer::Yes};
    form.ListView_FAT_OUTKeyDown(kKeyDelete);
    // The count of 3 is the number of rows, not of entries. Europe holds three entries but reports
    // 2 files, because X5 and X6 share a start and count as one.
    EXPECT_EQ(
        f.dialogs.texts(),
        (std::vector<std::string>{"Remove3 items??\n\n[US] 1 files\n[Europe] 2 files\nOBDII V1.00",
                                  kCannotRemoveSystem}));
    EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII"}));
    // The list on the form has changed but the card has not; the dirty mark and the enabled
    // buttons stand for the programming run still to come.
    EXPECT_TRUE(form.FatDirty);
    EXPECT_TRUE(form.Panel_STEP3.visible);
    for (const Button* b : {&form.Button_Program, &form.Button_Verify, &form.Button_CHECK,
                            &form.Button_Auto, &form.Button_Copy2Card, &form.Button1})
        EXPECT_TRUE(b->enabled) << b->caption;
    EXPECT_TRUE(f.writes.blocks.empty()) << "edition 1 waits for a programming run";
}

// The question is still asked and answered before the refusal appears. Edition 2 then goes on to
// its programming run even though nothing was removed.
TEST(RemoveCommand, TheSystemRowAloneIsRefusedAndTheFatIsWrittenUnchanged) {
    InstallFixture f;
    TForm_MAIN& form = detect_card(f, 3, kCard, {.Edition = 2});
    // Both sectors are copied before the command, since the run rewrites them and only a
    // comparison of contents can show that they came back the same.
    const auto system_before = f.sector(0);
    const auto fat_before = f.sector(1);
    f.select(form.ListView_FAT_OUT, {"OBDII"});
    f.dialogs.answers = {BoxAnswer::Yes};
    form.Button_DELClick();
    // With a selection the question gives just the number of rows, without the listing by group
    // that an empty selection gets.
    EXPECT_EQ(f.dialogs.texts(),
              (std::vector<std::string>{"Remove1 items??", kCannotRemoveSystem}));
    EXPECT_EQ(form.ListView_FAT_OUT.selected_count(), 0) << "the row is deselected";
    // The FAT sector shares its erase pair with sector 0, which is written back with it.
    EXPECT_EQ(f.writes.blocks, (std::vector<std::uint64_t>{0, 1})) << "a run that writes the FAT";
    EXPECT_EQ(f.sector(0), system_before);
    EXPECT_EQ(f.sector(1), fat_before);
    EXPECT_EQ(form.StaticText_Status1.caption, "Remove OK!");
    EXPECT_EQ(f.dialogs.beeps, 1);
    EXPECT_TRUE(form.Panel_STEP2.visible) << "back to loading";
    EXPECT_TRUE(form.Button_Cus_LoadFile.enabled);
    EXPECT_FALSE(form.Button1.enabled);
    EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII", "FORD", "BMW", "X5", "X6"}));
}

// FORD covers 2-6 and VW starts at 7. A release rounded up to an even number of sectors would take
// sector 7 away from VW, which is why the size here is odd.
TEST(RemoveCommand, OnAMappedCardAnEntryOfFiveSectorsUnmapsExactlyThoseFive) {
    InstallFixture f;
    TForm_MAIN& form =
        detect_card(f, 5, {fat_entry(2, "FORD", 2, 5), fat_entry(2, "VW", 7, 2)}, {.Edition = 1});
    // The tables are changed in place, so copies are needed: after the removal only the old
    // mapping still tells which physical sectors FORD occupied.
    const std::vector<std::uint16_t> table_before = form.Mapping_Table;
    const std::vector<std::uint8_t> used_before = form.Sector_Used;
    const std::uint32_t free_before = form.Function_FreeSpace();
    f.select(form.ListView_FAT_OUT, {"FORD"});
    f.dialogs.answers = {BoxAnswer::Yes};
    form.Button_DELClick();

    // Comparing the whole table, and not just FORD's range, also catches an entry changed by
    // mistake elsewhere.
    std::vector<std::uint16_t> unmapped;
    for (std::size_t i = 0; i < table_before.size(); ++i)
        if (form.Mapping_Table[i] != table_before[i])
            unmapped.push_back(static_cast<std::uint16_t>(i));
    EXPECT_EQ(unmapped, (std::vector<std::uint16_t>{2, 3, 4, 5, 6}));
    for (const std::uint16_t logical : unmapped) {
        EXPECT_EQ(form.Mapping_Table[logical], kUnmapped);
        // Mapping_Table is indexed by logical sector and Sector_Used by physical sector, so the
        // old mapping has to translate between them.
        EXPECT_EQ(form.Sector_Used[table_before[logical]], 0) << logical;
        EXPECT_EQ(form.Sector_Table[logical].Data, 0);
        EXPECT_EQ(form.Sector_Table[logical].Rewrite, 1);
    }
    // This counts every physical sector whose mark changed in either direction; five in all means
    // that nothing beyond FORD's sectors was touched.
    std::size_t freed = 0;
    for (std::size_t p = 0; p < used_before.size(); ++p)
        freed += used_before[p] != form.Sector_Used[p];
    EXPECT_EQ(freed, 5u);

    // Edition 1 has not programmed yet, so this run writes the catalogue and reads the card again.
    // Two entries are left, the system and VW, which has moved from slot 3 to slot 2.
    form.Button_AutoClick();
    EXPECT_EQ(form.FatHeader_CARD.EntryCount, 2) << "the next read shows FORD gone";
    EXPECT_EQ(catalogue::fat_text(form.FatData_CARD[2].Name), "VW");
    EXPECT_EQ(form.Function_FreeSpace(), free_before + 5);
}

TEST(RemoveCommand, AGroupRowRemovesEveryEntryOfTheGroup) {
    InstallFixture f;
    TForm_MAIN& form = detect_card(f, 3, kCard, {.Edition = 2});
    const auto& rows = form.ListView_FAT_OUT.items;
    // The row is looked up by its caption, so the test does not depend on the order in which
    // groups are listed.
    const auto europe = std::find_if(rows.begin(), rows.end(),
                                     [](const ListItem& r) { return r.caption == "[Europe]"; });
    ASSERT_NE(europe, rows.end());
    form.ListView_FAT_OUT.item_index = static_cast<int>(europe - rows.begin());  // opened
    form.ListView_FAT_OUTDblClick();
    // The opened group shows BMW in one row and X5 with X6 in another, so selecting a single row
    // stands for two catalogue entries.
    ASSERT_EQ(form.ListView_FAT_OUT.items.size(), 2u);
    f.select(form.ListView_FAT_OUT, {"X5 / X6"});
    f.dialogs.answers = {BoxAnswer::Yes};
    form.Button_DELClick();
    EXPECT_EQ(f.dialogs.texts(), (std::vector<std::string>{"Remove1 items??"}));
    EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII", "FORD", "BMW"}));
    ASSERT_EQ(form.FatHeader_CARD.EntryCount, 3) << "read again after the run";
    // Slot 1 is the system and slot 2 is FORD, so BMW stays in slot 3 when the two entries behind
    // it go.
    EXPECT_EQ(catalogue::fat_text(form.FatData_CARD[3].Name), "BMW");
    EXPECT_EQ(f.sector(7), test::CardImageBuilder::pattern(7)) << "data stays on I-III";
}

// Nineteen entries on one start: a row holds at most 17 of them, so they are shown as two
// rows. The card's checks accept any number of entries sharing a start.
struct SplitGroupCase {
    int gen;
    const char* why;
};
constexpr std::array<SplitGroupCase, 2> kSplitGroupCases{{
    {3, "unmapped: the sectors stay taken and a later install goes elsewhere"},
    {5, "mapped: the shared sectors keep their mapping through removal and packing"},
}};

// The shared sectors are 2-4, directly behind the system in 0 and 1, so they would be the lowest
// gap if they were wrongly treated as free.
constexpr std::uint32_t kSharedStart = 2;
constexpr std::uint32_t kSharedSectors = 3;

struct OneStartAsTwoRows {
    std::vector<KDX_FatData> entries;  // E01 to E19, all from kSharedStart
    std::string first_row, second_row;
};

// Builds the entries together with the captions expected in the list, since rows are selected by
// caption. E01 to E17 are joined by slashes into the first row, and E18 and E19 make up the
// second.
OneStartAsTwoRows one_start_as_two_rows() {
    OneStartAsTwoRows out;
    for (int k = 1; k <= 19; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "E%02d", k);
        out.entries.push_back(fat_entry(2, name, kSharedStart, kSharedSectors));
        std::string& row = k <= 17 ? out.first_row : out.second_row;
        row += (row.empty() ? "" : " / ") + std::string(name);
    }
    return out;
}

// Removing the first row takes seventeen entries off the catalogue, but sectors 2-4 still belong
// to E18 and E19 and must not be released. The check runs twice, because a wrong release might do
// its damage only when a later install reuses the sectors.
TEST(RemoveCommand, RemovingOneRowOfAStartShownAsTwoRowsKeepsTheOtherRowsData) {
    const OneStartAsTwoRows card = one_start_as_two_rows();
    for (const SplitGroupCase& c : kSplitGroupCases) {
        SCOPED_TRACE(c.why);
        InstallFixture f;
        // Edition 2 programs at once and reads the card again, so the first check already sees the
        // catalogue as it stands on the card.
        TForm_MAIN& form = detect_card(f, c.gen, card.entries, {.Edition = 2});
        ASSERT_EQ(form.ShowItems_OUT.size(), 3u) << "the system row and two rows of one start";
        f.select(form.ListView_FAT_OUT, {card.first_row});
        ASSERT_EQ(form.ListView_FAT_OUT.selected_count(), 1);
        f.dialogs.answers = {BoxAnswer::Yes};
        form.Button_DELClick();
        ASSERT_EQ(form.StaticText_Status1.caption, "Remove OK!");

        // The card read again lists the other row, and its data is where the tables say.
        const auto kept_data_intact = [&](const char* when) {
            // The lambda returns nothing because ASSERT needs a void function; a failed ASSERT
            // leaves only the lambda, and the test itself carries on.
            SCOPED_TRACE(when);
            std::vector<std::string> kept;
            for (int s = 1; s <= form.FatHeader_CARD.EntryCount; ++s) {
                const KDX_FatData& e = form.FatData_CARD[static_cast<std::size_t>(s)];
                const std::string name = catalogue::fat_text(e.Name);
                // Searching at position 0 only tests the first letter, which passes over the
                // system entry and, after the install, NEW.
                if (name.rfind('E', 0) != 0) continue;
                kept.push_back(name);
                ASSERT_EQ(e.Sectors, kSharedSectors) << name;
                for (std::uint32_t k = 0; k < kSharedSectors; ++k) {
                    if (is_mapped(form.Device_Generation)) {
                        EXPECT_NE(form.Mapping_Table[e.Start + k], kUnmapped) << name;
                    }
                    // The place is read from the entry's present start but the expected pattern
                    // from the original one, so the check holds even if an install has moved the
                    // entries.
                    EXPECT_EQ(f.sector(e.Start + k),
                              test::CardImageBuilder::pattern(kSharedStart + k))
                        << name << " sector " << k;
                }
            }
            EXPECT_EQ(kept, (std::vector<std::string>{"E18", "E19"}));
        };
        kept_data_intact("after the removal");

        // NEW is exactly as large as the shared range. Had those sectors been given back, the
        // lowest fit would put it on 2-4, over the data of E18 and E19.
        f.load({{"NEW", kSharedSectors}});
        form.Button1Click();
        ASSERT_EQ(f.out_names().back(), "NEW");
        kept_data_intact("after a later install");
    }
}

// The counterpart of the test before: once no entry is left on the start, its sectors must be
// released, or the room would be lost for good.
TEST(RemoveCommand, RemovingBothRowsOfAStartShownAsTwoRowsGivesItsSectorsBack) {
    InstallFixture f;
    const OneStartAsTwoRows card = one_start_as_two_rows();
    TForm_MAIN& form = detect_card(f, 5, card.entries, {.Edition = 1});
    const std::vector<std::uint8_t> used_before = form.Sector_Used;
    f.select(form.ListView_FAT_OUT, {card.first_row, card.second_row});
    f.dialogs.answers = {BoxAnswer::Yes};
    form.Button_DELClick();
    EXPECT_EQ(f.out_names(), (std::vector<std::string>{"SYSTEM"}));
    for (std::uint32_t k = 0; k < kSharedSectors; ++k)
        EXPECT_EQ(form.Mapping_Table[kSharedStart + k], kUnmapped) << k;
    std::size_t freed = 0;
    for (std::size_t p = 0; p < used_before.size(); ++p)
        freed += used_before[p] != form.Sector_Used[p];
    // Nineteen entries of three sectors each still stand for only three physical sectors.
    EXPECT_EQ(freed, kSharedSectors);
}

// The snapshot of the shown items, the dirty mark and the list of writes together cover the form
// as well as the card. The refusal box is absent because it follows only after a Yes.
TEST(RemoveCommand, AnsweringNoChangesNothing) {
    InstallFixture f;
    TForm_MAIN& form = detect_card(f, 3, kCard, {.Edition = 2});
    const auto items_before = form.ShowItems_OUT;
    f.dialogs.answers = {BoxAnswer::No};
    form.Button_DELClick();
    EXPECT_EQ(f.dialogs.texts(),
              (std::vector<std::string>{
                  "Remove3 items??\n\n[US] 1 files\n[Europe] 2 files\nOBDII V1.00"}));
    EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII", "FORD", "BMW", "X5", "X6"}));
    EXPECT_EQ(form.ShowItems_OUT, items_before);
    EXPECT_FALSE(form.FatDirty);
    EXPECT_TRUE(f.writes.blocks.empty());
    EXPECT_EQ(f.dialogs.beeps, 0);
}

// No answer is prepared, since this edition removes without asking and also keeps the system row
// silently.
TEST(RemoveCommand, EditionFourAsksNothingAndWaitsForTheNextRun) {
    InstallFixture f;
    TForm_MAIN& form = detect_card(f, 3, kCard, {.Edition = 4});
    form.Button_DELClick();
    EXPECT_TRUE(f.dialogs.boxes.empty()) << "no question, no box for the system row";
    EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII"}));
    EXPECT_TRUE(f.writes.blocks.empty());
    // The header still counts the system and four entries because it reflects the last read of the
    // card, while the list on the form has already shrunk.
    EXPECT_EQ(form.FatHeader_CARD.EntryCount, 5);
}

// FORD covers 2-5 and VW covers 4-6, so they overlap in 4 and 5 without sharing a start, which
// makes them no valid group.
TEST(RemoveCommand, ADamagedCatalogueIsNotRewritten) {
    InstallFixture f;
    TForm_MAIN& form =
        detect_card(f, 3, {fat_entry(2, "FORD", 2, 4), fat_entry(2, "VW", 4, 3)}, {.Edition = 2});
    f.select(form.ListView_FAT_OUT, {"VW"});
    form.Button_DELClick();
    const std::vector<std::string> shown = f.dialogs.texts();
    // The refusal is the only box, so it comes before the question, and no answer had to be
    // prepared.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("nothing is removed"), std::string::npos) << shown[0];
    EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII", "FORD", "VW"}));
    EXPECT_TRUE(f.writes.blocks.empty());
}

}  // namespace
}  // namespace kadexa
