// The programming run against simulated cards: nothing marked, the order in which data,
// catalogue sector and mapping table reach the flash, the frame put back on every way out,
// and what the R&D buttons answer.
#include <gtest/gtest.h>

#include "core/catalogue/fat_record.h"
#include "run_fixture.h"

namespace kadexa {
namespace {

using test::Bytes;
using test::CardImageBuilder;
using test::fat_entry;
using test::RunFixture;

// Searches the catalogue that the last Function_ReadFAT left in the form, not the flash itself, so
// a test must have the card read again before it asks. Entries count from 1 up to and including
// EntryCount.
bool card_lists(const TForm_MAIN& f, const std::string& name) {
    for (std::size_t i = 1; i <= static_cast<std::size_t>(f.FatHeader_CARD.EntryCount); ++i)
        if (catalogue::fat_text(f.FatData_CARD[i].Name) == name) return true;
    return false;
}

TEST(ProgramRun, NothingMarkedShowsFullProgressAndWritesOnlyAChangedCatalogue) {
    RunFixture f;
    TForm_MAIN& form = f.detect_system_card(3);
    ASSERT_TRUE(form.Device_Connected);
    // The run spans the whole card although no sector is marked, so an empty write list means the
    // marks decide, not a range of zero.
    form.Image_Sector_Count = static_cast<std::uint16_t>(form.Device_SectorCount);

    ASSERT_TRUE(form.Function_Program());
    EXPECT_TRUE(f.writes.blocks.empty());
    EXPECT_EQ(form.StaticText_PROG_Size.caption, "00000000");
    EXPECT_EQ(form.ProgressBar_PROG.position, form.ProgressBar_PROG.max);
    EXPECT_EQ(form.ProgressBar1.position, form.ProgressBar1.max);
    EXPECT_TRUE(f.memo1_has("Program OK!"));
    EXPECT_FALSE(f.memo1_has("Writing Kadexa file allocation table....."));

    // The flag alone makes the run write the catalogue; no sector record is touched.
    form.FatDirty = true;
    ASSERT_TRUE(form.Function_Program());
    ASSERT_FALSE(f.writes.blocks.empty());
    EXPECT_EQ(f.writes.blocks.back(), 1u) << "the catalogue sector";
    // Generation III erases sectors 0 and 1 together, so sector 0 may be written back. A block
    // above 1 would mean software sectors were rewritten without need.
    for (std::uint64_t b : f.writes.blocks) EXPECT_LE(b, 1u) << "its pair partner comes back";
    EXPECT_TRUE(f.memo1_has("Writing Kadexa file allocation table....."));
    EXPECT_FALSE(form.FatDirty);
}

TEST(ProgramRun, DataGoFirstAndTheCatalogueSectorLastOnUnmappedCards) {
    for (int gen : {1, 2, 3}) {
        SCOPED_TRACE("generation " + std::to_string(gen));
        RunFixture f;
        TForm_MAIN& form = f.detect_system_card(gen);
        ASSERT_TRUE(form.Device_Connected);
        const std::vector<Bytes> data = f.queue("FORD", 6, 3);
        // An install may mark the catalogue sector too: it still waits for the data.
        form.Sector_Table[1].Data = form.Sector_Table[1].Rewrite = 1;
        ASSERT_TRUE(form.Function_Auto());

        // The first write of the catalogue is compared with the last write of each data sector. A
        // data sector written again after the catalogue would therefore fail the test, even if its
        // first write came in time.
        const auto fat_first = f.writes.first(1);
        ASSERT_TRUE(fat_first.has_value());
        EXPECT_EQ(f.writes.blocks.back(), 1u);
        for (std::uint32_t k = 0; k < 3; ++k) {
            ASSERT_TRUE(f.writes.last(6 + k).has_value());
            EXPECT_LT(*f.writes.last(6 + k), *fat_first);
            EXPECT_EQ(f.sim->cartridge().flash().read_block(6 + k), data[k]);
        }
        // Reads the catalogue back from the card, so the next check does not rest on what the form
        // had queued.
        ASSERT_TRUE(form.Function_ReadFAT());
        EXPECT_TRUE(card_lists(form, "FORD"));
        EXPECT_TRUE(f.memo1_has(gen == 3 ? "Verify OK!" : "Check OK!"));
    }
}

TEST(ProgramRun, OnAMappedCardTheTablePairIsWrittenLastAfterTheCatalogueSector) {
    RunFixture f;
    TForm_MAIN& form = f.detect_mapped_card();
    ASSERT_TRUE(form.Device_Connected);
    const std::vector<Bytes> data = f.queue("FORD", 20, 2);
    ASSERT_TRUE(form.Function_Auto());

    const std::vector<std::uint64_t>& w = f.writes.blocks;
    // Two data sectors, the catalogue and the two table halves make five at the least.
    ASSERT_GE(w.size(), 5u);
    const std::size_t n = w.size();
    EXPECT_EQ(w[n - 2], form.MapSector_A);
    EXPECT_EQ(w[n - 1], form.MapSector_B);
    // Logical sector 1 is looked up after the run, so this is the new place of the catalogue. Were
    // the table written earlier, a run cut short could leave it pointing at a sector without a
    // catalogue.
    EXPECT_EQ(w[n - 3], form.Mapping_Table[1]) << "the catalogue sector before the table";
    // Entries count from 1, so 0 can stand for not found.
    std::size_t ford = 0;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(form.FatHeader_OUT.EntryCount); ++i)
        if (catalogue::fat_text(form.FatData_OUT[i].Name) == "FORD") ford = i;
    ASSERT_NE(ford, 0u);
    for (std::uint32_t k = 0; k < 2; ++k) {
        // Start is a logical sector; the write list and the flash use physical numbers, hence the
        // step through the table.
        const std::uint16_t physical = form.Mapping_Table[form.FatData_OUT[ford].Start + k];
        ASSERT_TRUE(f.writes.last(physical).has_value());
        // Index n - 3 is the catalogue write, so both data sectors must be finished before it.
        EXPECT_LT(*f.writes.last(physical), n - 3);
        EXPECT_EQ(f.sim->cartridge().flash().read_block(physical), data[k]);
    }

    ASSERT_TRUE(form.Function_Read_MAPPING_TABLE());
    ASSERT_TRUE(form.Function_ReadFAT());
    EXPECT_TRUE(card_lists(form, "FORD"));
}

TEST(ProgramRun, APlainImageOnAMappedCardEndsWithTheTableAndNoCatalogue) {
    RunFixture f;
    TForm_MAIN& form = f.detect_mapped_card();
    const Bytes data = test::sector_data(9);
    // Twenty-one sectors, so that logical 20 is the last one; the 0xFF sectors before it stay
    // unmarked and must not be written.
    form.Card_Image.assign(21 * 65536, 0xFF);
    std::copy(data.begin(), data.end(), form.Card_Image.begin() + 20 * 65536);
    const CheckPair pair = check_pair(data);
    // The record carries the sum and XOR of the very bytes copied into the image, followed by its
    // sector number.
    form.Sector_Table[20] = SectorRecord{1, 1, pair.sum, pair.xr, 20};
    form.Image_Is_Plain = true;
    form.Image_Sector_Count = 21;
    ASSERT_TRUE(form.Function_Program());
    const std::vector<std::uint64_t>& w = f.writes.blocks;
    // The exact count rules out a catalogue write as well as any write of the unmarked sectors.
    ASSERT_EQ(w.size(), 3u) << "the sector, then the table pair";
    EXPECT_EQ(w[0], form.Mapping_Table[20]);
    EXPECT_EQ(f.sim->cartridge().flash().read_block(w[0]), data);
    EXPECT_EQ(w[1], form.MapSector_A);
    EXPECT_EQ(w[2], form.MapSector_B);
    EXPECT_FALSE(f.memo1_has("Writing Kadexa file allocation table....."));
}

TEST(ProgramRun, AFailedDataWriteLeavesTheCatalogueUnwrittenAndOwed) {
    RunFixture f;
    TForm_MAIN& form = f.detect_system_card(3);
    f.queue("FORD", 6, 3);
    f.sim->cartridge().arm_faults(test::unplug_after(1));
    EXPECT_FALSE(form.Function_Program());
    EXPECT_FALSE(f.writes.first(1).has_value());
    EXPECT_TRUE(f.memo1_has("Program Fail!"));
    // The flag must survive the failure, or the next run would take the catalogue for written and
    // leave the new software unlisted.
    EXPECT_TRUE(form.FatDirty);
}

TEST(RunFrame, EveryWayOutPutsTheWindowBackAndThePriorityOnce) {
    struct Case {
        const char* why;
        bool unplug;
    };
    constexpr Case kCases[] = {{"a run that succeeds", false}, {"a run that fails", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        RunFixture f;
        TForm_MAIN& form = f.detect_system_card(3);
        form.OS_Kind = 2;  // a platform whose priority the program switches
        // Empties the record after detection, so that only the switches made by the run are
        // compared.
        f.world.priorities.clear();
        f.queue("FORD", 6, 1);
        if (c.unplug) f.sim->cartridge().arm_faults(test::unplug_after(1));
        EXPECT_EQ(form.Function_Auto(), !c.unplug);
        EXPECT_FALSE(form.Operation_Busy);
        EXPECT_TRUE(form.Main_Window.enabled);
        EXPECT_FALSE(form.Form_Wait.Window.visible);
        // Function_Auto goes through several operations, yet the list holds one raise and one
        // return: the inner ones must not switch the priority again.
        EXPECT_EQ(f.world.priorities, (std::vector<int>{-5, 0})) << "raised once, lowered once";
        EXPECT_NE(form.StaticText_AllTime.caption.find(" ms"), std::string::npos);
        EXPECT_NE(form.StaticText_ProgramTime.caption.find(" ms"), std::string::npos);
    }
}

TEST(RunFrame, DuringARunTheWindowWaitsAndTheBarsMove) {
    RunFixture f;
    TForm_MAIN& form = f.detect_system_card(3);
    f.queue("FORD", 6, 4);
    // With the catalogue owed, its sector would be written too and add to the writes seen by the
    // hook. Clearing the flag leaves the four data sectors alone.
    form.FatDirty = false;
    std::vector<int> bar, wait_bar;
    bool always_framed = true;
    f.relay->on_write = [&] {
        // Gathered over all writes, so a single write outside the frame turns the result false for
        // good.
        always_framed = always_framed && form.Operation_Busy && !form.Main_Window.enabled &&
                        form.Form_Wait.Window.visible;
        // A sector takes more than one write to the port, so a position is noted only when it
        // changes. With four sectors the steps are 0, 25, 50 and 75; the full bar is reached after
        // the last write and is checked separately.
        if (bar.empty() || bar.back() != form.ProgressBar_PROG.position) {
            bar.push_back(form.ProgressBar_PROG.position);
            wait_bar.push_back(form.Form_Wait.ProgressBar_Wait.position);
        }
    };
    ASSERT_TRUE(form.Function_Program());
    // The hook refers to local variables of this test and is taken off once the run is over.
    f.relay->on_write = nullptr;
    EXPECT_TRUE(always_framed);
    EXPECT_EQ(bar, (std::vector<int>{0, 25, 50, 75})) << "a step after each sector";
    EXPECT_EQ(wait_bar, (std::vector<int>{0, 25, 50, 75}));
    EXPECT_EQ(form.ProgressBar_PROG.position, form.ProgressBar_PROG.max);
    // The last byte address of four sectors: 4 * 65536 - 1 = 0x3FFFF.
    EXPECT_EQ(form.StaticText_PROG_Size.caption, "0003FFFF");
    EXPECT_EQ(form.StaticText_PROG_FINISH.caption, "0003FFFF");
}

TEST(RunFrame, ACallerThatIsBusyStaysBusyAndKeepsItsPriority) {
    RunFixture f;
    TForm_MAIN& form = f.detect_system_card(3);
    form.OS_Kind = 2;
    f.world.priorities.clear();
    // Stands for an outer operation that already owns the frame. Verify must then neither clear
    // the flag nor touch the window or the priority, since that is left to the owner.
    form.Operation_Busy = true;
    form.Image_Sector_Count = 4;
    ASSERT_TRUE(form.Function_Verify());
    EXPECT_TRUE(form.Operation_Busy);
    EXPECT_TRUE(form.Main_Window.enabled);
    EXPECT_TRUE(f.world.priorities.empty());
}

TEST(ProgramRun, GenerationSixRunsItsFileSystemProgrammingWhichSendsNothingWithoutAChange) {
    test::DeviceFixture f;
    f.card("COM1", 6);
    TForm_MAIN& form = f.detected("COM1");
    ASSERT_EQ(form.Device_Generation, Generation::KDX6);
    // The file system and its central directory are put on the card first, so that the automatic
    // run finds nothing left to write.
    ASSERT_TRUE(form.Format_KDX6FS());
    ASSERT_TRUE(form.KDX6_Initialize_central_directory_table());
    ASSERT_TRUE(form.KDX6_Write_FAT_Central_Directory_Table());
    // The length of Memo2 serves as the measure of traffic: no new line means nothing was sent.
    const std::size_t before = form.Memo2.lines.size();
    EXPECT_TRUE(form.Function_Auto());
    EXPECT_EQ(form.Memo2.lines.size(), before) << "nothing sent";
    EXPECT_FALSE(form.Operation_Busy);
}

TEST(RndButtons, AutoAnswersWithBeepsAndReadsTheCardBack) {
    RunFixture f;
    TForm_MAIN& form = f.detect_system_card(3);
    f.queue("FORD", 6, 1);
    // A line from before the click, to show that the button clears the log.
    form.Memo1.add("an earlier line");
    form.Button_AutoClick();
    EXPECT_EQ(f.dialogs.beeps, 1);
    EXPECT_FALSE(f.memo1_has("an earlier line"));
    EXPECT_TRUE(card_lists(form, "FORD")) << "the catalogue was read again";

    f.queue("MAZDA", 9, 1);
    f.sim->cartridge().arm_faults(test::unplug_after(1));
    form.Button_AutoClick();
    // The count runs on from the first click: 1 for the success and 3 for the failure make 4.
    EXPECT_EQ(f.dialogs.beeps, 4);
    EXPECT_EQ(form.Memo1.font_colour, kRed);
}

TEST(RndButtons, VerifyBeepsTwiceMoreOnFailureAndProgramIsDisabledAfterItsRun) {
    RunFixture f;
    TForm_MAIN& form = f.detect_system_card(3);
    f.queue("FORD", 6, 1);
    // Programs the queued sector first, so that the verify has matching data on the card to
    // succeed with.
    ASSERT_TRUE(form.Function_Program());
    form.Button_VerifyClick();
    EXPECT_EQ(f.dialogs.beeps, 1);
    f.sim->cartridge().arm_faults(test::unplug_after(1));
    form.Button_VerifyClick();
    EXPECT_EQ(f.dialogs.beeps, 4);
    // Enabled by hand, so that the disabled state checked at the end is the work of the click.
    form.Button_Program.enabled = true;
    form.Button_ProgramClick();
    // 1 + 3 + 3: the good verify, the failed verify and this failed run on the card that is still
    // unplugged.
    EXPECT_EQ(f.dialogs.beeps, 7) << "a failed run beeps three times";
    EXPECT_FALSE(form.Button_Program.enabled);
}

}  // namespace
}  // namespace kadexa
