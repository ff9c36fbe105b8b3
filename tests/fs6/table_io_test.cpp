// The generation-6 tables read at detection, formatted and written through the in-process
// simulator; cards that are not mounted; the free space check's boxes.
#include <gtest/gtest.h>

#include "core/fs6/fs6_texts.h"
#include "core/fs6/nodes.h"
#include "core/fs6/uat_table.h"
#include "device/device_fixture.h"
#include "fs6/fs6_model.h"
#include "support/gen6_card.h"

namespace kadexa {
namespace {

using test::DeviceFixture;

// Drives the main form against simulated generation-6 cards: detecting them, then reading,
// changing, formatting and writing their tables. Results show in the form's tables in memory, in
// the lines logged to Memo1 and in the message boxes the fixture records. Round trips empty the
// tables in memory before reading again, so that the values compared come from the card. On a card
// of N units the directory takes the first D units and the allocation table the last T.
sim::Config units(std::uint32_t n) {
    sim::Config c;
    c.units = n;
    return c;
}

// rfind with position 0 matches only at the start of a line, so this counts the lines that begin
// with the prefix, case included.
std::size_t memo1_count(const TForm_MAIN& f, const std::string& prefix) {
    std::size_t n = 0;
    for (const std::string& l : f.Memo1.lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

// The card's allocation table as its flash holds it.
std::vector<std::uint32_t> flash_uat(test::SimPeer& card, const fs6::Tables& t) {
    std::vector<std::uint32_t> e(t.UnitAllocTable.size());
    // Part k of the table is block N - T + k: with 16383 units and T = 2, blocks 16381 and 16382.
    for (std::uint32_t k = 0; k < t.T(); ++k)
        fs6::decode_uat_unit(card.cartridge().flash().read_block(t.N - t.T() + k), k, e);
    return e;
}

// 15000 units need one table unit and 4 directory units, so the free chain starts at unit 4 and
// holds 15000 - 4 - 1 = 14995 units.
TEST(Fs6TableIo, DetectionReadsBothTablesOfAFormattedCard) {
    DeviceFixture f;
    f.card("COM1", 6, units(15000));
    auto& form = f.detected("COM1");
    ASSERT_TRUE(form.Device_Connected);
    EXPECT_TRUE(f.dialogs.boxes.empty()) << f.dialogs.boxes.front().text;
    const fs6::Tables& t = form.KDX6_Tables;
    EXPECT_TRUE(fs6::uat_check_ok(t.UnitAllocTable));
    EXPECT_EQ(t.root().FreeUnitHead, 4u);
    EXPECT_EQ(t.root().FreeUnitCount, 14995u);
    EXPECT_TRUE(f.memo1_has("Bingo, this is KDX6 FAT"));
    EXPECT_TRUE(form.FatLoaded);
    EXPECT_TRUE(form.KDX6_Match_check_free_space());
}

TEST(Fs6TableIo, AFormatWritesTablesThatReadBackAsFormatted) {
    DeviceFixture f;
    auto& card = f.card("COM1", 6, units(16383));
    auto& form = f.detected("COM1");
    ASSERT_TRUE(form.Device_Connected);
    fs6::KDX6_FILE_OP op;
    op.DirPath = "A";
    op.FileName = "F";
    op.UnitCount = 5;
    // Folder A is written to the card before the format, so its absence at the end shows that the
    // format reached the card.
    ASSERT_TRUE(fs6::KDX6_Create_file(form.KDX6_Tables, op, 2));
    ASSERT_TRUE(form.KDX6_update_alloc_table());
    ASSERT_TRUE(form.KDX6_Write_FAT_Central_Directory_Table());

    f.dialogs.answers = {BoxAnswer::Yes};
    form.Button_FormatClick();
    ASSERT_EQ(f.dialogs.boxes.back().text, fs6::kReInitializeQuestion);
    const std::vector<std::uint32_t> uat = flash_uat(card, form.KDX6_Tables);
    EXPECT_EQ(fs6::uat_sum(uat), 0u);
    // Two table units hold 32768 entries, and the marker is the last but one. Entry 16383 is the
    // first past the card, whose last unit is 16382.
    EXPECT_EQ(uat[32768 - 2], fs6::kMarker);
    EXPECT_EQ(uat[16383], fs6::kNoUnit);
    EXPECT_EQ(uat[16382], 0u) << "the last unit of the allocation-table chain";

    form.KDX6_Tables = {};
    ASSERT_TRUE(form.KDX6_Read_alloc_table());
    ASSERT_TRUE(form.KDX6_Function_ReadFAT());
    const fs6::KDX6_DirTable& r = form.KDX6_Tables.root();
    EXPECT_EQ(r.FreeUnitHead, 8u);
    EXPECT_EQ(r.FreeUnitCount, 16383u - 8 - 2);
    // Of the 2048 entries the root and SYSTEM are used; the free list starts at 2, and entry 2047
    // ends it with 0.
    EXPECT_EQ(r.UsedNodes, 2);
    EXPECT_EQ(r.FreeNodeHead, 2);
    EXPECT_EQ(form.KDX6_Tables.Dir[2047].NextID, 0);
    EXPECT_EQ(fs6::KDX6_find_FileDirectory(form.KDX6_Tables, 0, "A", fs6::kDirectory), 0u);
}

TEST(Fs6TableIo, OnlyChangedUnitsAreWritten) {
    DeviceFixture f;
    f.card("COM1", 6);
    auto& form = f.detected("COM1");
    ASSERT_TRUE(form.Device_Connected);
    // A directory unit holds 256 entries, so entry 600 lies in unit 2 (512 to 767), and that unit
    // alone is written.
    form.KDX6_Tables.Dir[600].EntryDirty = 1;
    form.Memo1.lines.clear();
    ASSERT_TRUE(form.KDX6_Write_FAT_Central_Directory_Table());
    EXPECT_EQ(memo1_count(form, "sector_position"), 1u);
    EXPECT_TRUE(f.memo1_has("sector_position2"));
    EXPECT_TRUE(f.memo1_has("Program OK!count1"));

    fs6::set_uat(form.KDX6_Tables, 20, 0);  // a change in UAT unit 0 of three
    form.Memo1.lines.clear();
    ASSERT_TRUE(form.KDX6_update_alloc_table());
    // Unit 0 of the table is block 32768 - 3 = 32765. A changed entry also alters the check word
    // in the last table unit, so block 32767 is written too, while 32766 is left out.
    EXPECT_EQ(memo1_count(form, "SECTOR_POSITION:"), 2u);
    EXPECT_TRUE(f.memo1_has("SECTOR_POSITION:32765"));
    EXPECT_TRUE(f.memo1_has("SECTOR_POSITION:32767")) << "the unit of the check word";
    EXPECT_TRUE(f.memo1_has("Program OK!count2"));
}

// The expected box is compared as a prefix. 2200000 units plus two need 135 table units, hence 540
// directory units of 256 entries each, which gives the 138240 in the text.
TEST(Fs6TableIo, CardsThatAreNotMountedSayWhyAndAreNotConverted) {
    struct Case {
        std::uint32_t units;
        void (*spoil)(sim::SparseStore&, std::uint32_t n);
        std::vector<BoxAnswer> answers;
        bool connected;
        const char* first_box;
        const char* why;
    };
    const Case cases[] = {
        {15000,
         [](sim::SparseStore& s, std::uint32_t) {
             const std::uint8_t b[] = {'5'};
             s.replace(0, 7, b);
         },
         {},
         false,
         "File system is tool old",
         "a wrong root marker: the directory read fails and the renewal is offered"},
        {2200000,
         [](sim::SparseStore&, std::uint32_t) {},
         {},
         false,
         "This cartridge needs 138240 directory entries",
         "more entries than memory holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceFixture f;
        auto& card = f.card("COM1", 6, units(c.units), c.units > 1000000);
        c.spoil(card.cartridge().flash(), c.units);
        f.dialogs.answers = {c.answers.begin(), c.answers.end()};
        auto& form = f.detected("COM1");
        EXPECT_EQ(form.Device_Connected, c.connected);
        ASSERT_FALSE(f.dialogs.boxes.empty());
        EXPECT_EQ(f.dialogs.boxes.front().text.rfind(c.first_box, 0), 0u)
            << f.dialogs.boxes.front().text;
        if (c.connected) {
            EXPECT_TRUE(fs6::uat_check_ok(form.KDX6_Tables.UnitAllocTable));
            EXPECT_EQ(form.KDX6_Tables.root().UsedNodes, 2);
        }
        // The first row expects the renewal text itself; in the other row no box may carry it.
        if (std::string(c.first_box).rfind("File", 0) == 0) continue;
        for (const auto& b : f.dialogs.boxes)
            EXPECT_EQ(b.text.find("File system is tool old"), std::string::npos);
    }
}

// Older writers set the check word only at a format, so cards they installed to fail it.
// Such a card is read with its software, never refused or offered a format, and the next
// table write brings the word up to date.
TEST(Fs6TableIo, AStaleCheckWordIsLoggedAndTheCardIsReadWithItsSoftware) {
    DeviceFixture f;
    auto& card = f.card("COM1", 6, units(15000));
    // These bytes replace the table's first entry, stored big-endian: 1 after a format, 9 now. The
    // check word is left alone, so the entries no longer sum to 0.
    const std::uint8_t b[] = {0, 0, 0, 9};
    card.cartridge().flash().replace(15000 - 1, 0, b);
    auto& form = f.detected("COM1");
    EXPECT_TRUE(form.Device_Connected);
    EXPECT_FALSE(form.KDX6_Mount_Refused);
    EXPECT_TRUE(f.dialogs.boxes.empty()) << f.dialogs.boxes.front().text;
    EXPECT_TRUE(f.memo1_has(fs6::kCheckWordStale));
    // Reading leaves the wrong sum as it is; the table write below recomputes the word.
    EXPECT_FALSE(fs6::uat_check_ok(form.KDX6_Tables.UnitAllocTable));
    ASSERT_TRUE(form.KDX6_update_alloc_table());
    EXPECT_TRUE(fs6::uat_check_ok(form.KDX6_Tables.UnitAllocTable));
}

// The rows change only the tables in memory. The check follows the chain from its head and
// compares the length with the stored count; a loop gives the overflow box first and the mismatch
// box after it.
TEST(Fs6TableIo, TheFreeSpaceCheckCountsAndComplains) {
    struct Case {
        std::uint32_t head;
        std::uint32_t link;  // the link of unit 20
        std::uint32_t count;
        std::vector<std::string> boxes;
        const char* why;
    };
    const std::string bad = fs6::fat_bad_text(0);
    const Case cases[] = {
        {20, 0, 1, {}, "a free chain of one unit counts 1"},
        {0, 0, 0, {}, "an empty chain counts 0"},
        {20, 0, 2, {bad}, "a count that disagrees"},
        {20, 20, 1, {fs6::kFreeCountOverflow, bad}, "a loop overflows"},
        {20, 0xFFFFFFF0, 1, {bad}, "a link past the card"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceFixture f;
        f.card("COM1", 6);
        auto& form = f.detected("COM1");
        ASSERT_TRUE(form.Device_Connected);
        form.KDX6_Tables.root().FreeUnitHead = c.head;
        form.KDX6_Tables.root().FreeUnitCount = c.count;
        form.KDX6_Tables.UnitAllocTable[20] = c.link;
        form.Button_KDX6_FAT_Match_UATClick();
        EXPECT_EQ(f.dialogs.texts(), c.boxes);
    }
}

// Model-first through the card: random requests, both tables written and read back into
// fresh memory, and the listing compared with the model.
TEST(Fs6TableIo, RandomRequestsSurviveAWriteAndReadThroughTheCard) {
    DeviceFixture f;
    f.card("COM1", 6, units(150));
    auto& form = f.detected("COM1");
    ASSERT_TRUE(form.Device_Connected);
    // Taken before the first request, while all 150 - 4 - 1 = 145 data units are free.
    const std::uint32_t data_units = form.KDX6_Tables.root().FreeUnitCount;
    fs6::test::Model model = fs6::test::formatted_model();
    fs6::test::RandomRequests requests(77);
    for (int batch = 0; batch < 12; ++batch) {
        SCOPED_TRACE("batch " + std::to_string(batch));
        for (int i = 0; i < 150; ++i) {
            requests.step(form.KDX6_Tables, model, data_units);
            // A fatal failure inside step returns only from step, so the test has to stop itself
            // here.
            ASSERT_FALSE(HasFatalFailure());
        }
        // Compared before the write as well, so that a wrong node operation is told apart from a
        // fault in writing or reading.
        fs6::test::expect_matches(form.KDX6_Tables, model);
        ASSERT_TRUE(form.KDX6_update_alloc_table());
        ASSERT_TRUE(form.KDX6_Write_FAT_Central_Directory_Table());
        form.KDX6_Tables = {};
        ASSERT_TRUE(form.KDX6_Read_alloc_table());
        ASSERT_TRUE(form.KDX6_Function_ReadFAT());
        fs6::test::expect_matches(form.KDX6_Tables, model);
    }
    EXPECT_TRUE(f.dialogs.boxes.empty());
}

}  // namespace
}  // namespace kadexa
