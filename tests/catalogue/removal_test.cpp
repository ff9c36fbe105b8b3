// The remove command on a detected simulated card: the confirmation, the system software kept,
// groups and folders, the release of a mapped card's sectors, and the editions that program at
// once or ask nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/install_fixture.h"

namespace kadexa {
namespace {

using test::fat_entry;
using test::InstallFixture;

const std::string kCannotRemoveSystem = "Cannot remove system file!!";

// A card of generation gen with the system software in sectors 0 and 1 and the entries given.
TForm_MAIN& detect_card(InstallFixture& f, int gen, const std::vector<KDX_FatData>& entries,
                        BuildSettings build) {
    const bool mapped = gen == 4 || gen == 5;
    return f.detect(
        gen,
        [&](std::uint32_t sectors) {
            test::CardImageBuilder card(mapped ? 7968 : sectors, mapped);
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

TEST(RemoveCommand, DeleteWithNothingSelectedRemovesAllButTheSystemSoftware) {
    InstallFixture f;
    TForm_MAIN& form = detect_card(f, 3, kCard, {.Edition = 1});
    ASSERT_EQ(form.ListView_FAT_OUT.items.size(), 3u) << "[Europe], [US] and the system row";
    f.dialogs.answers = {BoxAnswer::Yes};
    form.ListView_FAT_OUTKeyDown(kKeyDelete);
    EXPECT_EQ(f.dialogs.texts(),
              (std::vector<std::string>{"Remove3 items??", kCannotRemoveSystem}));
    EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII"}));
    EXPECT_TRUE(form.FatDirty);
    EXPECT_TRUE(form.Panel_STEP3.visible);
    for (const Button* b : {&form.Button_Program, &form.Button_Verify, &form.Button_CHECK,
                            &form.Button_Auto, &form.Button_Copy2Card, &form.Button1})
        EXPECT_TRUE(b->enabled) << b->caption;
    EXPECT_TRUE(f.writes.blocks.empty()) << "edition 1 waits for a programming run";
}

TEST(RemoveCommand, TheSystemRowAloneIsRefusedAndTheFatIsWrittenUnchanged) {
    InstallFixture f;
    TForm_MAIN& form = detect_card(f, 3, kCard, {.Edition = 2});
    const auto system_before = f.sector(0);
    const auto fat_before = f.sector(1);
    f.select(form.ListView_FAT_OUT, {"OBDII"});
    f.dialogs.answers = {BoxAnswer::Yes};
    form.Button_DELClick();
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

TEST(RemoveCommand, OnAMappedCardAnEntryOfFiveSectorsUnmapsExactlyThoseFive) {
    InstallFixture f;
    TForm_MAIN& form =
        detect_card(f, 5, {fat_entry(2, "FORD", 2, 5), fat_entry(2, "VW", 7, 2)}, {.Edition = 1});
    const std::vector<std::uint16_t> table_before = form.Mapping_Table;
    const std::vector<std::uint8_t> used_before = form.Sector_Used;
    const std::uint32_t free_before = form.Function_FreeSpace();
    f.select(form.ListView_FAT_OUT, {"FORD"});
    f.dialogs.answers = {BoxAnswer::Yes};
    form.Button_DELClick();

    std::vector<std::uint16_t> unmapped;
    for (std::size_t i = 0; i < table_before.size(); ++i)
        if (form.Mapping_Table[i] != table_before[i])
            unmapped.push_back(static_cast<std::uint16_t>(i));
    EXPECT_EQ(unmapped, (std::vector<std::uint16_t>{2, 3, 4, 5, 6}));
    for (const std::uint16_t logical : unmapped) {
        EXPECT_EQ(form.Mapping_Table[logical], kUnmapped);
        EXPECT_EQ(form.Sector_Used[table_before[logical]], 0) << logical;
        EXPECT_EQ(form.Sector_Table[logical].Data, 0);
        EXPECT_EQ(form.Sector_Table[logical].Rewrite, 1);
    }
    std::size_t freed = 0;
    for (std::size_t p = 0; p < used_before.size(); ++p)
        freed += used_before[p] != form.Sector_Used[p];
    EXPECT_EQ(freed, 5u);

    form.Button_AutoClick();
    EXPECT_EQ(form.FatHeader_CARD.EntryCount, 2) << "the next read shows FORD gone";
    EXPECT_EQ(catalogue::fat_text(form.FatData_CARD[2].Name), "VW");
    EXPECT_EQ(form.Function_FreeSpace(), free_before + 5);
}

TEST(RemoveCommand, AGroupRowRemovesEveryEntryOfTheGroup) {
    InstallFixture f;
    TForm_MAIN& form = detect_card(f, 3, kCard, {.Edition = 2});
    const auto& rows = form.ListView_FAT_OUT.items;
    const auto europe = std::find_if(rows.begin(), rows.end(),
                                     [](const ListItem& r) { return r.caption == "[Europe]"; });
    ASSERT_NE(europe, rows.end());
    form.ListView_FAT_OUT.item_index = static_cast<int>(europe - rows.begin());  // opened
    form.ListView_FAT_OUTDblClick();
    ASSERT_EQ(form.ListView_FAT_OUT.items.size(), 2u);
    f.select(form.ListView_FAT_OUT, {"X5 / X6"});
    f.dialogs.answers = {BoxAnswer::Yes};
    form.Button_DELClick();
    EXPECT_EQ(f.dialogs.texts(), (std::vector<std::string>{"Remove1 items??"}));
    EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII", "FORD", "BMW"}));
    ASSERT_EQ(form.FatHeader_CARD.EntryCount, 3) << "read again after the run";
    EXPECT_EQ(catalogue::fat_text(form.FatData_CARD[3].Name), "BMW");
    EXPECT_EQ(f.sector(7), test::CardImageBuilder::pattern(7)) << "data stays on I-III";
}

TEST(RemoveCommand, AnsweringNoChangesNothing) {
    InstallFixture f;
    TForm_MAIN& form = detect_card(f, 3, kCard, {.Edition = 2});
    const auto items_before = form.ShowItems_OUT;
    f.dialogs.answers = {BoxAnswer::No};
    form.Button_DELClick();
    EXPECT_EQ(f.dialogs.texts(), (std::vector<std::string>{"Remove3 items??"}));
    EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII", "FORD", "BMW", "X5", "X6"}));
    EXPECT_EQ(form.ShowItems_OUT, items_before);
    EXPECT_FALSE(form.FatDirty);
    EXPECT_TRUE(f.writes.blocks.empty());
    EXPECT_EQ(f.dialogs.beeps, 0);
}

TEST(RemoveCommand, EditionFourAsksNothingAndWaitsForTheNextRun) {
    InstallFixture f;
    TForm_MAIN& form = detect_card(f, 3, kCard, {.Edition = 4});
    form.Button_DELClick();
    EXPECT_TRUE(f.dialogs.boxes.empty()) << "no question, no box for the system row";
    EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII"}));
    EXPECT_TRUE(f.writes.blocks.empty());
    EXPECT_EQ(form.FatHeader_CARD.EntryCount, 5);
}

TEST(RemoveCommand, ADamagedCatalogueIsNotRewritten) {
    InstallFixture f;
    TForm_MAIN& form =
        detect_card(f, 3, {fat_entry(2, "FORD", 2, 4), fat_entry(2, "VW", 4, 3)}, {.Edition = 2});
    f.select(form.ListView_FAT_OUT, {"VW"});
    form.Button_DELClick();
    const std::vector<std::string> shown = f.dialogs.texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("nothing is removed"), std::string::npos) << shown[0];
    EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII", "FORD", "VW"}));
    EXPECT_TRUE(f.writes.blocks.empty());
}

}  // namespace
}  // namespace kadexa
