// The install command on a detected simulated card: the 256-row and free-space refusals, the
// system software first, the editions that only place and those that burn, and the IN list
// after a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/install_fixture.h"

namespace kadexa {
namespace {

using test::fat_entry;
using test::InstallFixture;

// Boxes and captions are compared with these texts as a whole, so a changed punctuation mark fails
// the tests.
const std::string kProgramOk = "Program OK!";
const std::string kProgramFail = "Program Fail!";
const std::string kTooManyFiles = "Out of the file numbers in this Memory, please erase some files";
const std::string kNoRoom = "Free space is not enough!!";

// A generation III card (256 sectors) holding the system software and the given entries.
TForm_MAIN& detect_card(InstallFixture& f, const std::vector<KDX_FatData>& entries,
                        BuildSettings build) {
    // The system software takes catalogue slot 1 and sectors 0 and 1, so the entries passed in
    // must start at sector 2 or later and appear from slot 2 on.
    return f.detect(
        3,
        [&](std::uint32_t sectors) {
            test::CardImageBuilder card(sectors);
            card.entry(fat_entry(2, "OBDII", 0, 2));
            for (const KDX_FatData& e : entries) card.entry(e);
            return card.build();
        },
        build);
}

TEST(InstallCommand, WithTwoHundredFiftyRowsSixMoreAreRefusedAndFiveAccepted) {
    InstallFixture f;
    // 249 one-sector entries in five folders of at most 50, and the system software.
    std::vector<KDX_FatData> entries;
    // i / 50 puts fifty entries each into F0 to F3 and the last 49 into F4, so no folder is over
    // its own limit and the file-count refusal is the one tested. Sectors 2 to 250 are used, which
    // leaves five free.
    for (std::uint32_t i = 0; i < 249; ++i)
        entries.push_back(
            fat_entry(2, "E" + std::to_string(i), 2 + i, 1, "F" + std::to_string(i / 50)));
    TForm_MAIN& form = detect_card(f, entries, {.Edition = 1});
    ASSERT_EQ(form.OutUsedCount, 250);
    f.load({{"N1"}, {"N2"}, {"N3"}, {"N4"}, {"N5"}, {"N6"}});

    f.select(form.ListView_FAT_IN, {"N1", "N2", "N3", "N4", "N5", "N6"});
    // 250 rows and 6 selected make 256, which is refused before any item is placed: the entry
    // count stays as it was, and the install step does not open.
    form.Button_InstallClick();
    EXPECT_EQ(f.dialogs.texts(), (std::vector<std::string>{kTooManyFiles}));
    EXPECT_EQ(form.FatHeader_OUT.EntryCount, 250) << "nothing placed";
    EXPECT_FALSE(form.Panel_STEP3.visible);

    // Without clearing, the first refusal would still be in the list and the check for no boxes
    // would fail.
    f.dialogs.boxes.clear();
    f.select(form.ListView_FAT_IN, {"N1", "N2", "N3", "N4", "N5"});
    form.Button_InstallClick();
    EXPECT_TRUE(f.dialogs.boxes.empty());
    EXPECT_EQ(form.FatHeader_OUT.EntryCount, 255);
    // Slots are counted from 1 and 250 were taken, so the five new entries sit in 251 to 255 and
    // carry the new mark.
    for (std::size_t s = 251; s <= 255; ++s) EXPECT_EQ(form.NewMark_OUT[s], 1) << s;
    EXPECT_TRUE(f.writes.blocks.empty()) << "edition 1 only places";
}

TEST(InstallCommand, AFolderRowOfSevenOnTwoHundredFiftyEntriesIsRefused) {
    InstallFixture f;
    std::vector<KDX_FatData> entries;
    for (std::uint32_t i = 0; i < 249; ++i)
        entries.push_back(
            fat_entry(2, "E" + std::to_string(i), 2 + i, 1, "F" + std::to_string(i / 50)));
    TForm_MAIN& form = detect_card(f, entries, {.Edition = 1});
    // One row only, but seven entries: the FAT sector would hold 257.
    f.load({{"N1", 1, "New"},
            {"N2", 1, "New"},
            {"N3", 1, "New"},
            {"N4", 1, "New"},
            {"N5", 1, "New"},
            {"N6", 1, "New"},
            {"N7", 1, "New"}});
    // The row count alone would allow this install, 250 + 1 = 251. Only the count of entries, 250
    // + 7 = 257, refuses it, so the test depends on all seven sharing one row.
    ASSERT_EQ(form.ListView_FAT_IN.items.size(), 1u);
    form.Button_InstallClick();
    EXPECT_EQ(f.dialogs.texts(), (std::vector<std::string>{kTooManyFiles}));
    EXPECT_EQ(form.FatHeader_OUT.EntryCount, 250);
}

TEST(InstallCommand, AFreeSpaceRefusalChangesNothing) {
    InstallFixture f;
    // Four sectors stay free.
    TForm_MAIN& form = f.detect(3,
                                [](std::uint32_t sectors) {
                                    // BIG starts at sector 2 and is sectors - 6 long, so it ends
                                    // four sectors before the end of the card. FORD needs five,
                                    // one more than there is.
                                    return test::CardImageBuilder(sectors)
                                        .entry(fat_entry(2, "OBDII", 0, 2))
                                        .entry(fat_entry(2, "BIG", 2, sectors - 6))
                                        .build();
                                },
                                {.Edition = 2});
    ASSERT_EQ(form.Function_FreeSpace(), 4u);
    f.load({{"FORD", 5, "US"}});
    // The names are taken before the click, so the comparison afterwards also shows an entry that
    // was placed and left behind.
    const auto before = f.out_names();
    form.Button1Click();
    EXPECT_EQ(f.dialogs.texts(), (std::vector<std::string>{kNoRoom}));
    EXPECT_TRUE(f.writes.blocks.empty()) << "the card is not touched";
    EXPECT_EQ(f.out_names(), before);
    EXPECT_EQ(form.FatHeader_OUT.EntryCount, 2);
    ASSERT_EQ(form.ShowItems_IN.size(), 1u) << "the item stays loaded";
    // The mark stays 0, so the item still counts as not installed and a later attempt can take it.
    EXPECT_EQ(form.InstallDone_IN[0], 0);
    EXPECT_EQ(f.dialogs.beeps, 0);
}

TEST(InstallCommand, TheSystemSoftwareIsPlacedBeforeItemsListedAheadOfIt) {
    InstallFixture f;
    TForm_MAIN& form = detect_card(f, {fat_entry(2, "FORD", 2, 3)}, {.Edition = 1});
    // FORD again asks the duplicate question, the system its overwrite question: their order
    // is the order of placement.
    f.load({{"FORD", 3}, {"OBDII", 2, "", "V2.00"}});
    // Both questions get Yes, so the run goes through to the end and the order of the boxes can be
    // read.
    f.dialogs.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
    form.Button_InstallClick();
    const std::vector<std::string> asked = f.dialogs.texts();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "OverwriteOBDII ??");
    EXPECT_EQ(asked[1].rfind("FORD has already existed", 0), 0u) << asked[1];
    // The system entry is replaced in slot 1, while FORD is added a second time beside the old
    // one. That is why the names below show OBDII once and FORD twice.
    EXPECT_EQ(catalogue::fat_text(form.FatData_OUT[1].Version), "V2.00");
    EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII", "FORD", "FORD"}));
    // The marks follow the position in the IN list, not the order of placement: index 0 is FORD,
    // though it was placed second.
    EXPECT_EQ(form.InstallDone_IN[0], 1);
    EXPECT_EQ(form.InstallDone_IN[1], 1);
}

TEST(InstallCommand, AfterAFailedRunTheInListIsEmpty) {
    InstallFixture f;
    TForm_MAIN& form = f.detect_system_card(3, {.Edition = 2});
    f.load({{"FORD", 2, "US"}, {"VW", 1, "Europe"}});
    // The fault is armed after detection and loading, so the card was read normally and the
    // unplugging falls into the run.
    f.sim->cartridge().arm_faults(test::unplug_after(1));
    form.Button1Click();
    EXPECT_EQ(f.dialogs.texts(), (std::vector<std::string>{kProgramFail}));
    // A failed run beeps three times, a successful one once.
    EXPECT_EQ(f.dialogs.beeps, 3);
    EXPECT_EQ(form.StaticText_Status1.caption, kProgramFail);
    // The items leave the IN list although the run failed, so they have to be loaded again before
    // another attempt.
    EXPECT_TRUE(form.ShowItems_IN.empty());
    EXPECT_TRUE(form.ListView_FAT_IN.items.empty());
    EXPECT_FALSE(form.Operation_Busy);
    EXPECT_TRUE(form.Panel_STEP3.visible) << "the card is not read again";
}

TEST(InstallCommand, DeleteInTheInListWithNothingSelectedDropsEveryItem) {
    InstallFixture f;
    TForm_MAIN& form = f.detect_system_card(3, {.Edition = 1});
    f.load({{"FORD", 2, "US"}, {"VW", 1, "Europe"}, {"FIAT", 1}});
    // The premise of the test: loading leaves the rows unselected, and the key then applies to the
    // whole list.
    ASSERT_EQ(form.ListView_FAT_IN.selected_count(), 0);
    form.ListView_FAT_INKeyDown(kKeyDelete);
    EXPECT_TRUE(form.ShowItems_IN.empty());
    // Dropping an item sets Kind to 0 in its slot, counted from 1. The clean-up of the IN list
    // leaves such slots out.
    for (std::size_t s = 1; s <= 3; ++s) EXPECT_EQ(form.FatData_IN[s].Kind, 0) << s;
    EXPECT_TRUE(f.dialogs.boxes.empty());
}

TEST(InstallCommand, EditionsZeroAndOnePlaceOnlyAndASecondInstallAddsToTheQueue) {
    for (const std::uint8_t edition : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(edition));
        // Each edition gets its own fixture, so no placed entries or recorded writes carry over
        // from the run before.
        InstallFixture f;
        TForm_MAIN& form = f.detect_system_card(3, {.Edition = edition});
        // load returns the sector contents for each item. They are kept to compare with the card
        // after the burn.
        const auto ford = f.load({{"FORD", 2}}).front();
        form.Button_InstallClick();
        EXPECT_TRUE(f.writes.blocks.empty());
        EXPECT_TRUE(form.Panel_STEP3.visible);
        // Placing writes nothing, so these buttons become available for starting the run
        // separately.
        for (const Button* b : {&form.Button_Program, &form.Button_Verify, &form.Button_Auto,
                                &form.Button_Copy2Card, &form.Button1})
            EXPECT_TRUE(b->enabled) << b->caption;
        EXPECT_FALSE(form.Button_CHECK.enabled) << "no check run on generation III";
        // The system software holds slot 1, so FORD lands in slot 2.
        EXPECT_EQ(form.NewMark_OUT[2], 1) << "red in the OUT list";

        const auto vw = f.load({{"VW", 3}}).front();
        // FORD was placed by the first click, so VW is selected by name to make the second install
        // about it alone.
        f.select(form.ListView_FAT_IN, {"VW"});
        form.Button_InstallClick();
        EXPECT_TRUE(f.writes.blocks.empty());
        EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII", "FORD", "VW"}));
        // The system takes sectors 0 and 1 and FORD 2 and 3, so VW starts at 4. The placement has
        // to count FORD's sectors as used although they are not written yet.
        EXPECT_EQ(form.FatData_OUT[3].Start, 4u);
        // Sector 2 is FORD's first. If the second install had rebuilt the table, this mark would
        // be gone and FORD would be in the catalogue without its data.
        EXPECT_EQ(form.Sector_Table[2].Rewrite, 1) << "the first install is still queued";

        // One run writes both queued installs: sectors 2 and 3 for FORD and 4 to 6 for VW.
        form.Button_AutoClick();
        EXPECT_EQ(f.sector(2), ford[0]);
        EXPECT_EQ(f.sector(3), ford[1]);
        for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(f.sector(4 + k), vw[k]) << k;
        EXPECT_EQ(form.FatHeader_CARD.EntryCount, 3);
    }
}

TEST(InstallCommand, AnEditionTwoBurnOntoGenerationThreeReadsBackExactly) {
    InstallFixture f;
    TForm_MAIN& form = detect_card(f, {fat_entry(2, "FORD", 2, 3, "US")}, {.Edition = 2});
    // The system ends at sector 1 and FORD covers 2 to 4. VW's four sectors therefore go to 5 to
    // 8, and FIAT's two to 9 and 10.
    const auto data = f.load({{"VW", 4, "Europe\\VW"}, {"FIAT", 2, "Europe"}});
    // With edition 2 this one click places the items and burns them, so no second button is
    // pressed before the result is checked.
    form.Button1Click();
    EXPECT_EQ(f.dialogs.texts(), (std::vector<std::string>{kProgramOk}));
    EXPECT_EQ(f.dialogs.beeps, 1);
    EXPECT_EQ(form.StaticText_Status1.caption, kProgramOk);
    EXPECT_EQ(form.Label10.caption, kProgramOk);
    EXPECT_TRUE(form.Panel_STEP4.visible) << "closed with OK: the finish step";
    EXPECT_FALSE(form.Button_Cus_LoadFile.enabled);
    EXPECT_FALSE(form.Button1.enabled);
    EXPECT_FALSE(form.Operation_Busy);

    // Read again from the card: both items after FORD, in list order.
    ASSERT_EQ(form.FatHeader_CARD.EntryCount, 4);
    EXPECT_EQ(catalogue::fat_text(form.FatData_CARD[3].Name), "VW");
    EXPECT_EQ(form.FatData_CARD[3].Start, 5u);
    EXPECT_EQ(catalogue::fat_text(form.FatData_CARD[4].Name), "FIAT");
    EXPECT_EQ(form.FatData_CARD[4].Start, 9u);
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(f.sector(5 + k), data[0][k]) << k;
    for (std::uint32_t k = 0; k < 2; ++k) EXPECT_EQ(f.sector(9 + k), data[1][k]) << k;
    // The builder filled the sector with its own pattern, so an equal sector shows that the burn
    // did not write other data over the old entry.
    EXPECT_EQ(f.sector(2), test::CardImageBuilder::pattern(2)) << "FORD untouched";
    EXPECT_TRUE(form.ShowItems_IN.empty());
    EXPECT_EQ(form.FatCount_IN, 0);
}

TEST(InstallCommand, EditionThreePlacesAndLeavesTheRunButtonsAlone) {
    InstallFixture f;
    TForm_MAIN& form = f.detect_system_card(3, {.Edition = 3});
    f.load({{"FORD", 2}});
    form.Button_InstallClick();
    EXPECT_TRUE(f.writes.blocks.empty());
    EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII", "FORD"}));
    EXPECT_TRUE(form.Panel_STEP3.visible);
    // Editions 0 and 1 enable these buttons after placing; edition 3 shows the same panel but
    // leaves them disabled.
    EXPECT_FALSE(form.Button_Program.enabled);
    EXPECT_FALSE(form.Button_Auto.enabled);
}

TEST(InstallCommand, AnEditionFourBurnOntoAMappedCardAsksNothingAndReadsBackExactly) {
    InstallFixture f;
    TForm_MAIN& form = f.detect_mapped_card({.Edition = 4});
    // Both items have the same name and folder but their own data, so each copy can be told apart
    // on the card.
    const auto data = f.load({{"FORD", 3, "US"}, {"FORD", 3, "US"}});
    form.Button1Click();
    // The duplicate is placed again without a question; only the result box is shown.
    EXPECT_EQ(f.dialogs.texts(), (std::vector<std::string>{kProgramOk}));
    ASSERT_EQ(form.FatHeader_CARD.EntryCount, 3);
    // Slot 1 is the system, so slots 2 and 3 match data[0] and data[1]. The sectors are looked up
    // through each entry's Start, which leaves the place on the card open and checks that
    // catalogue and data agree.
    for (std::size_t slot = 2; slot <= 3; ++slot) {
        const KDX_FatData& e = form.FatData_CARD[slot];
        SCOPED_TRACE(slot);
        EXPECT_EQ(catalogue::fat_text(e.Name), "FORD");
        for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(f.sector(e.Start + k), data[slot - 2][k]);
    }
}

TEST(InstallCommand, ADamagedCatalogueTakesNoInstallation) {
    InstallFixture f;
    // FORD and VW share sectors 4 and 5.
    TForm_MAIN& form =
        detect_card(f, {fat_entry(2, "FORD", 2, 4), fat_entry(2, "VW", 4, 3)}, {.Edition = 2});
    // One sector would fit easily, so lack of space cannot be the cause of the refusal.
    f.load({{"FIAT", 1}});
    form.Button1Click();
    const std::vector<std::string> shown = f.dialogs.texts();
    ASSERT_EQ(shown.size(), 1u);
    // Only a part of the message is compared, so the rest of its wording may change.
    EXPECT_NE(shown[0].find("nothing is installed"), std::string::npos) << shown[0];
    EXPECT_TRUE(f.writes.blocks.empty());
    // The system, FORD and VW are still the only entries, and FIAT stays in the IN list as after a
    // refusal for space.
    EXPECT_EQ(form.FatHeader_OUT.EntryCount, 3);
    EXPECT_EQ(form.ShowItems_IN.size(), 1u);
}

}  // namespace
}  // namespace kadexa
