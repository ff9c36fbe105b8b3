// Placing loaded items on simulated cards: the questions and their answers, the version
// refusals, the mapped card's stop, and the compactions moving a generation-III card's data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device/device_fixture.h"
#include "support/card_image_builder.h"

namespace kadexa {
namespace {

using test::CardImageBuilder;
using test::DeviceFixture;
using test::fat_entry;

// Builds a simulated card with a known sector layout, lets the form detect it, queues filled items
// in Load_Image and hands their slots to Function_FATADD. Checks then look at the planned
// catalogue in FatData_OUT, the per-sector marks in Sector_Table, the bytes in Card_Image and the
// dialog boxes raised. The order matters: a card must be detected before an item is loaded, and
// dialog answers are queued before the call that asks. Several tests go on to program the
// simulated card and read it back, so that the plan is also compared with what was written.
constexpr std::size_t kSector = 65536;
constexpr std::uint32_t kSmallGen3 = 256;  // type 0x84

// Kept apart from ::testing::Test so that a test can also create further Placers as local
// variables, each with its own form, card and dialogs.
struct Placer : DeviceFixture {
    // A detected 256-sector generation-III card holding entries.
    TForm_MAIN& card_with(const std::vector<KDX_FatData>& entries, BuildSettings build = {},
                          int generation = 3) {
        sim::Config config;
        if (generation == 3) config.type = 0x84;
        auto& sim = card("COM1", generation, config);
        const std::uint32_t sectors = generation == 3 ? kSmallGen3 : 128;
        CardImageBuilder b(sectors);
        for (const auto& e : entries) b.entry(e);
        // The image has to be in flash before detection, since the tests use the catalogue
        // straight after this call without reading it again.
        test::load_card_image(sim.cartridge().flash(), b.build());
        TForm_MAIN& f = detected("COM1", build);
        // EXPECT and not ASSERT, because the fatal macros return without a value and cannot stand
        // in a function that returns a reference.
        EXPECT_TRUE(f.Device_Connected);
        EXPECT_EQ(f.Device_SectorCount, sectors);
        return f;
    }
    // A loaded item of n sectors filled with fill; the IN slot it takes.
    std::uint16_t load(const std::string& name, std::uint32_t n, std::uint8_t fill,
                       const std::string& version = "V1.00") {
        TForm_MAIN& f = *form;
        // Taken before the resize, so it is the sector at which the new data will begin. After a
        // first item of 10 sectors the next one gets 10.
        const auto source = static_cast<std::uint32_t>(f.Load_Image.size() / kSector);
        f.Load_Image.resize(f.Load_Image.size() + n * kSector, fill);
        // The count is raised first and then used as the index, so it also names the last filled
        // slot. The item's Start is a place in Load_Image here, not on the card.
        f.FatData_IN[++f.FatCount_IN] = fat_entry(2, name, source, n, "", version);
        return static_cast<std::uint16_t>(f.FatCount_IN);
    }
    // The result tells whether the install may go on, not whether the item was placed: a declined
    // duplicate and a refused old version also give true. Tests therefore check EntryCount or
    // FatDirty as well.
    bool place(std::uint16_t slot) {
        const std::uint16_t slots[] = {slot};
        return form->Function_FATADD(slots);
    }
    // Keeps the order in which the boxes came up, so one comparison checks the texts, their number
    // and their sequence.
    std::vector<std::string> box_texts() const {
        std::vector<std::string> out;
        for (const auto& b : dialogs.boxes) out.push_back(b.text);
        return out;
    }
};

struct Placing : ::testing::Test, Placer {};

// OBDII fills 0-9, A 20-29 and B 40-49. On a 256-sector card that leaves two gaps of 10, at 10-19
// and 30-39, and 206 free sectors from 50 on.
std::vector<KDX_FatData> three_islands() {
    return {fat_entry(2, "OBDII", 0, 10, "", "91V4.00"), fat_entry(2, "A", 20, 10),
            fat_entry(2, "B", 40, 10)};
}

// The offset does not matter for items filled with one byte. Tests that follow moved card data
// pass 3, where the builder's pattern holds the original sector number.
std::uint8_t byte_at(const Stream& image, std::uint32_t sector, std::size_t offset = 100) {
    return image.at(sector * kSector + offset);
}

TEST_F(Placing, AnOrdinaryItemTakesTheFirstGapAndIsQueued) {
    TForm_MAIN& f = card_with(three_islands());
    ASSERT_TRUE(place(load("C", 10, 0x11)));
    EXPECT_TRUE(dialogs.boxes.empty());
    ASSERT_EQ(f.FatHeader_OUT.EntryCount, 4);
    // The gap at 10-19 is exactly as long as the item, so this also covers a fit with nothing left
    // over.
    EXPECT_EQ(f.FatData_OUT[4].Start, 10u);
    EXPECT_EQ(f.FatData_OUT[4].Sectors, 10u);
    EXPECT_EQ(f.NewMark_OUT[4], 1);
    EXPECT_TRUE(f.FatDirty);
    // Source counts sectors of Load_Image while the table index counts sectors of the card: card
    // sector 10 takes source 0, card sector 19 takes source 9.
    for (std::uint32_t k = 0; k < 10; ++k) {
        const SectorRecord& r = f.Sector_Table[10 + k];
        EXPECT_EQ(r.Data, 1);
        EXPECT_EQ(r.Rewrite, 1);
        EXPECT_EQ(r.Source, k);
    }
    EXPECT_LT(f.Card_Image.size(), 11 * kSector);  // data stay in Load_Image
    EXPECT_FALSE(f.Source_Is_Card);

    ASSERT_TRUE(place(load("D", 11, 0x22)));
    EXPECT_EQ(f.FatData_OUT[5].Start, 50u);  // both inner gaps are full or too small now
    // C's ten sectors come first in Load_Image, so D's data begin at source sector 10.
    EXPECT_EQ(f.Sector_Table[50].Source, 10);
}

TEST_F(Placing, AGroupSharesOneStart) {
    TForm_MAIN& f = card_with(three_islands());
    const std::uint16_t a = load("C", 4, 0x11);
    // Written by hand without growing Load_Image. C was the first load and starts at source 0, so
    // both entries name the same four sectors of data.
    f.FatData_IN[++f.FatCount_IN] = fat_entry(2, "C2", 0, 4);
    // Both slots go into one call; that makes them a group. The entries are added separately but
    // get the same start.
    const std::uint16_t slots[] = {a, static_cast<std::uint16_t>(f.FatCount_IN)};
    ASSERT_TRUE(f.Function_FATADD(slots));
    ASSERT_EQ(f.FatHeader_OUT.EntryCount, 5);
    EXPECT_EQ(f.FatData_OUT[4].Start, 10u);
    EXPECT_EQ(f.FatData_OUT[5].Start, 10u);
    EXPECT_EQ(catalogue::fat_text(f.FatData_OUT[5].Name), "C2");
    EXPECT_EQ(f.NewMark_OUT[5], 1);
}

// Nissan (20-23) and Infiniti (20-22) share a start: the next item goes after sector 23 and
// the card stays sound for the one after.
TEST_F(Placing, AGroupOfUnequalSizesOnTheCardIsNeverOverwritten) {
    TForm_MAIN& f = card_with({fat_entry(2, "OBDII", 0, 10, "", "91V4.00"),
                               fat_entry(2, "Nissan", 20, 4), fat_entry(2, "Infiniti", 20, 3)});
    ASSERT_TRUE(place(load("C", 11, 0x11)));
    ASSERT_EQ(f.FatHeader_OUT.EntryCount, 4);
    EXPECT_EQ(f.FatData_OUT[4].Start, 24u);
    EXPECT_FALSE(f.Catalogue_Refused("nothing is installed."));
    EXPECT_TRUE(place(load("D", 2, 0x22)));
    EXPECT_EQ(f.FatData_OUT[5].Start, 10u);
    EXPECT_TRUE(box_texts().empty()) << box_texts().front();
}

// A loaded group whose entries share their data but not their size queues the largest one's
// sectors, and the next item goes after them.
TEST_F(Placing, ALoadedGroupOfUnequalSizesQueuesAllItsData) {
    TForm_MAIN& f = card_with(three_islands());
    const std::uint16_t small = load("C", 4, 0x11);
    f.FatData_IN[small].Sectors = 3;
    f.FatData_IN[++f.FatCount_IN] = fat_entry(2, "C2", f.FatData_IN[small].Start, 4);
    const std::uint16_t slots[] = {small, static_cast<std::uint16_t>(f.FatCount_IN)};
    ASSERT_TRUE(f.Function_FATADD(slots));
    EXPECT_EQ(f.FatData_OUT[4].Start, 10u);
    for (std::uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(f.Sector_Table[10 + k].Rewrite, 1);
        EXPECT_EQ(f.Sector_Table[10 + k].Source, f.FatData_IN[small].Start + k);
    }
    ASSERT_TRUE(place(load("D", 1, 0x22)));
    EXPECT_EQ(f.FatData_OUT[6].Start, 14u);
}

TEST_F(Placing, ADuplicateIsPlacedOnlyAfterYesAndEditionFourAsksNothing) {
    struct Case {
        int edition;
        std::deque<BoxAnswer> answers;
        bool placed;
        std::size_t questions;
        const char* why;
    };
    const Case cases[] = {
        {2, {BoxAnswer::No}, false, 1, "No skips the item"},
        {2, {BoxAnswer::Yes}, true, 1, "Yes places it again"},
        {4, {}, true, 0, "edition 4 places it without a question"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new rig for each row, so that an item placed by one case cannot count as the duplicate
        // in the next.
        Placer p;
        TForm_MAIN& f = p.card_with(three_islands(), {.Edition = std::uint8_t(c.edition)});
        p.dialogs.answers = c.answers;
        EXPECT_TRUE(p.place(p.load("A", 3, 0x11)));  // true either way: the loop goes on
        EXPECT_EQ(p.dialogs.boxes.size(), c.questions);
        if (c.questions != 0) {
            EXPECT_EQ(p.dialogs.boxes[0].text,
                      "A has already existed in the module. Do you still want this to be chosen "
                      "for downloading??");
        }
        // Yes adds a second entry named A beside the old one, giving 4. The overwrite of a system,
        // in contrast, leaves the count as it was.
        EXPECT_EQ(f.FatHeader_OUT.EntryCount, c.placed ? 4 : 3);
        EXPECT_EQ(f.FatDirty, c.placed);
    }
}

TEST_F(Placing, ASystemOfTheSameSizeReplacesEntryOneInPlace) {
    TForm_MAIN& f = card_with(three_islands());
    dialogs.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(place(load("OBDII", 10, 0x33, "91V5.00")));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "OverwriteOBDII ??");
    EXPECT_EQ(f.FatHeader_OUT.EntryCount, 3);
    EXPECT_EQ(catalogue::fat_text(f.FatData_OUT[1].Version), "91V5.00");
    EXPECT_EQ(f.FatData_OUT[1].Start, 0u);
    EXPECT_EQ(f.FatData_OUT[2].Start, 20u);  // nothing moved
    EXPECT_EQ(f.NewMark_OUT[1], 1);
    ASSERT_GE(f.Card_Image.size(), 10 * kSector);  // the system area is queued in Card_Image
    // Sector 9 is the last one of the system, so the copy into the image is shown to reach its
    // end.
    EXPECT_EQ(byte_at(f.Card_Image, 9), 0x33);
    EXPECT_EQ(f.Sector_Table[0].Rewrite, 1);
}

TEST_F(Placing, DecliningTheOverwriteInstallsAnOrdinaryEntry) {
    TForm_MAIN& f = card_with(three_islands());
    dialogs.answers = {BoxAnswer::No};
    // The name only begins with OBDII. After No it is treated like other items and takes the gap
    // at 10-19, while entry 1 keeps its version.
    ASSERT_TRUE(place(load("OBDII_EXTRA", 10, 0x33, "91V5.00")));
    EXPECT_EQ(catalogue::fat_text(f.FatData_OUT[1].Version), "91V4.00");
    ASSERT_EQ(f.FatHeader_OUT.EntryCount, 4);
    EXPECT_EQ(f.FatData_OUT[4].Start, 10u);
}

// Code 0020 is about the version of the system being loaded, 0021 about the system already on the
// card. Both refusals skip the item and still return true.
TEST_F(Placing, OldSystemsAreRefusedWithTheirFaultCodes) {
    {
        TForm_MAIN& f = card_with(three_islands());
        EXPECT_TRUE(place(load("OBDII", 10, 0x33, "91V3.40")));
        EXPECT_EQ(box_texts(), std::vector<std::string>{
                                   "OBDII Version is too old, can not download Fault code:0020"});
        EXPECT_EQ(catalogue::fat_text(f.FatData_OUT[1].Version), "91V4.00");
        EXPECT_FALSE(f.FatDirty);
    }
    {
        Placer p;
        TForm_MAIN& f = p.card_with(three_islands());
        // Set by hand, because the card's own 91V4.00 is new enough not to raise the flag.
        f.SystemTooOld = true;
        EXPECT_TRUE(p.place(p.load("C", 3, 0x11)));
        ASSERT_EQ(p.dialogs.boxes.size(), 1u);
        EXPECT_TRUE(p.dialogs.boxes[0].text.ends_with("Fault code:0021"));
        EXPECT_EQ(f.FatHeader_OUT.EntryCount, 3);

        p.dialogs.answers = {BoxAnswer::Yes};  // a new system lifts the refusal
        EXPECT_TRUE(p.place(p.load("OBDII", 10, 0x33, "91V5.00")));
        EXPECT_FALSE(f.SystemTooOld);
        EXPECT_TRUE(p.place(p.load("C", 3, 0x11)));
        // The system replaced entry 1 and added nothing, so the step from 3 to 4 comes from C
        // alone.
        EXPECT_EQ(f.FatHeader_OUT.EntryCount, 4);
    }
}

TEST_F(Placing, AnEmptyCatalogueTakesOnlyTheSystemAndWithoutAsking) {
    TForm_MAIN& f = card_with({});
    // Forces the empty state whatever detection left in the header.
    f.FatHeader_OUT.EntryCount = 0;
    EXPECT_FALSE(place(load("C", 3, 0x11)));
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Load Cancel!! System file is not exist!!"});
    ASSERT_TRUE(place(load("OBDII", 6, 0x33, "91V5.00")));
    // Still the one box from C's refusal: with no entry to overwrite, the system is placed without
    // a question.
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.FatHeader_OUT.EntryCount, 1);
    EXPECT_EQ(f.FatData_OUT[1].Sectors, 6u);
}

TEST_F(Placing, ASystemThatCannotBePlacedLeavesTheRefusalAndTheCardAlone) {
    TForm_MAIN& f = card_with({});
    f.FatHeader_OUT.EntryCount = 0;
    // One sector more than the whole card holds, so moving data could not help.
    EXPECT_FALSE(place(load("OBDII", kSmallGen3 + 1, 0x33, "91V5.00")));
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Free space is not enough!!"});
    EXPECT_EQ(f.FatHeader_OUT.EntryCount, 0);
    EXPECT_FALSE(f.FatDirty);

    Placer p;
    TForm_MAIN& g = p.card_with(three_islands());
    // Changed after detection, so the simulated card stays generation III and just the placing
    // decision sees a mapped one.
    g.Device_Generation = Generation::KDX4;
    g.SystemTooOld = true;
    p.dialogs.answers = {BoxAnswer::Yes};
    EXPECT_FALSE(p.place(p.load("OBDII", 21, 0x33, "91V5.00")));  // no room on a mapped card
    EXPECT_TRUE(g.SystemTooOld);  // the old system stays, and so does its refusal
}

TEST_F(Placing, AMappedCardThatDoesNotFitStopsWithoutMovingData) {
    TForm_MAIN& f = card_with(three_islands());
    f.Device_Generation = Generation::KDX4;  // the decision only, nothing is read
    const Stream image = f.Card_Image;
    // The longest free run is 50-255, 206 sectors, so 207 is one too many. With the two gaps 226
    // are free in all, so packing would make room, but here the call stops instead.
    EXPECT_FALSE(place(load("C", 207, 0x11)));
    EXPECT_EQ(box_texts(),
              std::vector<std::string>{"空間必需重組，請先執行燒錄，燒錄步驟會自動重組空間!!!"});
    EXPECT_EQ(f.FatHeader_OUT.EntryCount, 3);
    EXPECT_EQ(f.Card_Image, image);
    EXPECT_FALSE(f.Source_Is_Card);

    dialogs.boxes.clear();
    dialogs.answers = {BoxAnswer::Yes};
    EXPECT_FALSE(place(load("OBDII", 21, 0x33, "91V5.00")));  // A at 20 leaves room for 20
    EXPECT_EQ(dialogs.boxes.back().text, "空間必需重組，請先執行燒錄，燒錄步驟會自動重組空間!!!");
    // The overwrite was confirmed, yet the old entry must stay whole when the larger system finds
    // no room.
    EXPECT_EQ(f.FatData_OUT[1].Sectors, 10u);
}

TEST_F(Placing, ADamagedCatalogueIsRefused) {
    std::vector<KDX_FatData> entries = three_islands();
    entries[2].Start = 25;  // overlaps A
    TForm_MAIN& f = card_with(entries);
    // Three sectors would fit at 10-19, so the refusal comes from the overlap and not from a lack
    // of space.
    EXPECT_FALSE(place(load("C", 3, 0x11)));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(f.FatHeader_OUT.EntryCount, 3);
}

// System 0-3, A at 10-131, B at 140-255: gaps of 6 and 8, 14 sectors free in all.
std::vector<KDX_FatData> scattered() {
    return {fat_entry(2, "OBDII", 0, 4, "", "91V4.00"), fat_entry(2, "A", 10, 122),
            fat_entry(2, "B", 140, 116)};
}

TEST_F(Placing, ADownwardCompactionMovesTheCardsDataAndKeepsABackupInEditionZero) {
    TForm_MAIN& f = card_with(scattered(), {.Edition = 0});
    dialogs.answers = {BoxAnswer::Yes};  // the backup question
    // Nine sectors fit neither gap, the larger being 8, but are within the 14 free in all, so the
    // data have to move.
    ASSERT_TRUE(place(load("C", 9, 0x44)));
    EXPECT_EQ(box_texts(), (std::vector<std::string>{"Free space must adjust to install software!!",
                                                     "Do you want to backup software??"}));
    EXPECT_TRUE(f.Source_Is_Card);
    // The window must be usable again and the wait form gone once the move is over.
    EXPECT_TRUE(f.Main_Window.enabled);
    EXPECT_FALSE(f.Form_Wait.Window.visible);
    EXPECT_EQ(f.FatData_OUT[2].Start, 4u);
    // A's 122 sectors now fill 4-125, so B follows at 126 and ends at 241, and the new item begins
    // at 242.
    EXPECT_EQ(f.FatData_OUT[3].Start, 126u);
    ASSERT_EQ(f.FatHeader_OUT.EntryCount, 4);
    EXPECT_EQ(f.FatData_OUT[4].Start, 242u);
    ASSERT_EQ(f.Card_Image.size(), kSmallGen3 * kSector);
    // A's sector 10 (logical 10) now at 4, B's last sector at 241; the pattern names them.
    EXPECT_EQ(byte_at(f.Card_Image, 4, 3), 10);
    EXPECT_EQ(byte_at(f.Card_Image, 241, 3), 255);
    EXPECT_EQ(byte_at(f.Card_Image, 242), 0x44);  // the new item queued in the image
    EXPECT_EQ(f.Sector_Table[4].Rewrite, 1);
    // Sector 250 is the last of the new item, 242 plus 9 less 1. With sector 4 it shows that moved
    // and new data are both marked for writing.
    EXPECT_EQ(f.Sector_Table[250].Rewrite, 1);

    const std::string stem = f.Program_Dir + f.Device_SN_Hex + "_BACKUP";
    // The backup holds the full card, free sectors included, so its size does not depend on the
    // entries.
    EXPECT_EQ(std::filesystem::file_size(stem + ".DBG"), kSmallGen3 * kSector);
    EXPECT_GT(std::filesystem::file_size(stem + ".BN"), 0u);
}

TEST_F(Placing, TheCompactedCardProgramsAndReadsBackAsPlaced) {
    TForm_MAIN& f = card_with(scattered());
    ASSERT_TRUE(place(load("C", 9, 0x44)));
    // Function_Program is called directly here, so the test sets the count itself. The full card
    // takes in the moved data and the new item up to 250.
    f.Image_Sector_Count = static_cast<std::uint16_t>(f.Device_SectorCount);
    ASSERT_TRUE(f.Function_Program());
    // Fills the CARD tables from the programmed card. Checking FatData_OUT again would only repeat
    // the plan.
    ASSERT_TRUE(f.Function_ReadFAT());
    ASSERT_EQ(f.FatHeader_CARD.EntryCount, 4);
    EXPECT_EQ(f.FatData_CARD[2].Start, 4u);
    EXPECT_EQ(f.FatData_CARD[3].Start, 126u);
    EXPECT_EQ(f.FatData_CARD[4].Start, 242u);
    struct Case {
        std::uint32_t sector;
        Stream content;
        const char* why;
    };
    // The first and last sector of each moved item are read, so a shift wrong by one shows at
    // either end. A moves down by 6, from 10 to 4, and B by 14, from 140 to 126.
    const Case cases[] = {
        {4, CardImageBuilder::pattern(10), "A's first sector moved down"},
        {125, CardImageBuilder::pattern(131), "A's last sector"},
        {126, CardImageBuilder::pattern(140), "B's first sector"},
        {241, CardImageBuilder::pattern(255), "B's last sector"},
        {242, Stream(kSector, 0x44), "the new item after them"},
        {0, CardImageBuilder::pattern(0), "the system untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(f.Function_ReadSector(c.sector, false));
        EXPECT_EQ(f.Bulk_Stream, c.content);
    }
}

TEST_F(Placing, AnItemQueuedBeforeTheCompactionIsCarriedFromTheLoadedImage) {
    TForm_MAIN& f = card_with(scattered());
    ASSERT_TRUE(place(load("X", 5, 0x66)));  // into the gap at 4-8, data still in Load_Image
    ASSERT_TRUE(place(load("C", 9, 0x44)));  // 9 sectors free in all, scattered
    // Packing goes by place on the card, not by table slot: X is entry 4 but lies below A, so it
    // keeps its start and A follows at 9.
    EXPECT_EQ(f.FatData_OUT[4].Start, 4u);
    EXPECT_EQ(f.FatData_OUT[2].Start, 9u);
    EXPECT_EQ(f.FatData_OUT[3].Start, 131u);
    // X took 5 of the 14 free sectors, and C needs the other 9: it fills 247-255, up to the card's
    // last sector.
    EXPECT_EQ(f.FatData_OUT[5].Start, 247u);
    f.Image_Sector_Count = static_cast<std::uint16_t>(f.Device_SectorCount);
    ASSERT_TRUE(f.Function_Program());
    ASSERT_TRUE(f.Function_ReadFAT());
    ASSERT_EQ(f.FatHeader_CARD.EntryCount, 5);
    for (const auto& [sector, content] :
         {std::pair{4u, Stream(kSector, 0x66)}, std::pair{8u, Stream(kSector, 0x66)},
          std::pair{9u, CardImageBuilder::pattern(10)},
          std::pair{246u, CardImageBuilder::pattern(255)},
          std::pair{255u, Stream(kSector, 0x44)}}) {
        SCOPED_TRACE(sector);
        ASSERT_TRUE(f.Function_ReadSector(sector, false));
        EXPECT_EQ(f.Bulk_Stream, content);
    }
}

TEST_F(Placing, QueuedSectorsACompactionLeavesBehindAreNeitherWrittenNorChecked) {
    // Generation II, 128 sectors: gaps of 5 at 4-8 and 60-64, 5 free at the end.
    TForm_MAIN& f = card_with({fat_entry(2, "OBDII", 0, 4, "", "91V4.00"), fat_entry(2, "A", 9, 51),
                               fat_entry(2, "B", 65, 52)},
                              {}, 2);
    const std::uint16_t x = load("X", 6, 0x66);
    // Uneven data: a blank sector would share their sums.
    for (std::uint32_t k = 0; k < 6; ++k) f.Load_Image[(f.FatData_IN[x].Start + k) * kSector] = 1;
    ASSERT_TRUE(place(x));  // after B: 117-122, queued
    ASSERT_EQ(f.FatData_OUT[4].Start, 117u);
    // X at 117-122 leaves 123-127, so there are three gaps of 5. Together they hold 15 sectors,
    // but none of them holds 6.
    ASSERT_TRUE(place(load("C", 6, 0x44)));  // only after a compaction
    EXPECT_EQ(f.FatData_OUT[4].Start, 107u);
    EXPECT_EQ(f.FatData_OUT[5].Start, 113u);
    // C now ends at 118, so 119-122 belong to no entry although X was queued there. Marks left
    // standing would have these sectors written and checked for data that has moved.
    for (std::uint32_t s = 119; s < 123; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(f.Sector_Table[s].Data, 0);
        EXPECT_EQ(f.Sector_Table[s].Rewrite, 0);
    }
    f.Image_Sector_Count = static_cast<std::uint16_t>(f.Device_SectorCount);
    ASSERT_TRUE(f.Function_Auto());  // programs, then checks every marked sector's sums
    // X's last sector, 107 plus 5. It shows that the queued data followed the entry to its new
    // place.
    ASSERT_TRUE(f.Function_ReadSector(112, false));
    Stream last(kSector, 0x66);
    last[0] = 1;
    EXPECT_EQ(f.Bulk_Stream, last);
}

// The compaction works on data from the card, which still holds the old system. The queued one
// exists only in memory, so it must not be replaced by what is read.
TEST_F(Placing, ASystemReplacedEarlierInTheInstallSurvivesTheCompaction) {
    TForm_MAIN& f = card_with(scattered());
    dialogs.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(place(load("OBDII", 4, 0x55, "91V5.00")));  // queued in Card_Image at 0-3
    ASSERT_TRUE(place(load("C", 9, 0x44)));
    f.Image_Sector_Count = static_cast<std::uint16_t>(f.Device_SectorCount);
    ASSERT_TRUE(f.Function_Program());
    ASSERT_TRUE(f.Function_ReadFAT());
    EXPECT_EQ(catalogue::fat_text(f.FatData_CARD[1].Version), "91V5.00");
    for (const auto& [sector, content] :
         {std::pair{0u, Stream(kSector, 0x55)}, std::pair{3u, Stream(kSector, 0x55)},
          std::pair{4u, CardImageBuilder::pattern(10)}, std::pair{250u, Stream(kSector, 0x44)}}) {
        SCOPED_TRACE(sector);
        ASSERT_TRUE(f.Function_ReadSector(sector, false));
        EXPECT_EQ(f.Bulk_Stream, content);
    }
}

TEST_F(Placing, OtherEditionsCompactWithoutQuestionOrBackup) {
    TForm_MAIN& f = card_with(scattered());
    // The upper limit of a compaction: 14 sectors from 242 end at 255. One sector more is refused
    // without moving anything.
    ASSERT_TRUE(place(load("C", 14, 0x44)));  // exactly the free space
    EXPECT_EQ(box_texts(),
              std::vector<std::string>{"Free space must adjust to install software!!"});
    EXPECT_EQ(f.FatData_OUT[4].Start, 242u);
    EXPECT_FALSE(std::filesystem::exists(f.Program_Dir + f.Device_SN_Hex + "_BACKUP.DBG"));
}

TEST_F(Placing, NoCompactionWhenEvenAPackedCardHasNoRoom) {
    TForm_MAIN& f = card_with(scattered());
    // The log's length serves as a witness: it must not grow, which shows that the space check
    // comes before the card is read.
    const std::size_t reads = f.Memo2.lines.size();
    EXPECT_FALSE(place(load("C", 15, 0x44)));  // 14 free in all
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Free space is not enough!!"});
    EXPECT_EQ(f.Memo2.lines.size(), reads);  // nothing read back
    EXPECT_EQ(f.FatHeader_OUT.EntryCount, 3);
    EXPECT_FALSE(f.Source_Is_Card);

    dialogs.boxes.clear();
    dialogs.answers = {BoxAnswer::Yes};
    // A system has to start at 0 and may reuse its own 4 sectors, so 18 is the limit and 19 fails.
    // The overwrite question still comes first.
    EXPECT_FALSE(place(load("OBDII", 19, 0x55, "91V5.00")));  // 4 + 14 is the most it gets
    EXPECT_EQ(box_texts(),
              (std::vector<std::string>{"OverwriteOBDII ??", "Free space is not enough!!"}));
    EXPECT_EQ(f.FatData_OUT[1].Sectors, 4u);
    EXPECT_EQ(f.FatData_OUT[2].Start, 10u);
}

TEST_F(Placing, AFailedBackupReadChangesNothing) {
    TForm_MAIN& f = card_with(scattered());
    // Armed after card_with, so detection succeeds and the fault strikes during the read that the
    // compaction needs.
    cards.back()->cartridge().arm_faults(test::unplug_after(20));
    // An owning copy, so that the later comparison is with the old entries and not with the table
    // itself.
    const std::vector<KDX_FatData> before = f.FatData_OUT.first(3);
    EXPECT_FALSE(place(load("C", 9, 0x44)));
    EXPECT_EQ(box_texts(), (std::vector<std::string>{"Free space must adjust to install software!!",
                                                     "Free space adjust fail!!"}));
    EXPECT_EQ(f.FatData_OUT.first(3), before);
    EXPECT_EQ(f.FatHeader_OUT.EntryCount, 3);
    EXPECT_FALSE(f.Source_Is_Card);
    // The failing path has to undo the lock as well, or the form would stay disabled and marked
    // busy.
    EXPECT_TRUE(f.Main_Window.enabled);
    EXPECT_FALSE(f.Operation_Busy);
}

// The system needs 0-7 but A starts at 4. The other entries are packed against the end of the
// card, which frees the space right above the system.
TEST_F(Placing, ALargerSystemCompactsUpwards) {
    TForm_MAIN& f = card_with({fat_entry(2, "OBDII", 0, 4, "", "91V4.00"), fat_entry(2, "A", 4, 10),
                               fat_entry(2, "B", 20, 10)});
    dialogs.answers = {BoxAnswer::Yes};  // overwrite
    ASSERT_TRUE(place(load("OBDII", 8, 0x55, "91V5.00")));
    EXPECT_EQ(box_texts(),
              (std::vector<std::string>{"OverwriteOBDII ??",
                                        "Free space must adjust to install software!!"}));
    EXPECT_EQ(f.FatData_OUT[1].Start, 0u);
    EXPECT_EQ(f.FatData_OUT[1].Sectors, 8u);
    // A and B take 20 sectors together, so they begin at 256 less 20. A fills 236-245 and B
    // 246-255, in their old order.
    EXPECT_EQ(f.FatData_OUT[2].Start, 236u);
    EXPECT_EQ(f.FatData_OUT[3].Start, 246u);
    EXPECT_EQ(byte_at(f.Card_Image, 236, 3), 4);   // A's first sector
    EXPECT_EQ(byte_at(f.Card_Image, 255, 3), 29);  // B's last
    // Sector 7 held A's data before, so it must have been moved away before the new system was put
    // there.
    EXPECT_EQ(byte_at(f.Card_Image, 7), 0x55);     // the new system at 0
    EXPECT_TRUE(f.Source_Is_Card);
}

TEST_F(Placing, TheUpwardCompactedCardProgramsAndReadsBackAsPlaced) {
    TForm_MAIN& f = card_with({fat_entry(2, "OBDII", 0, 4, "", "91V4.00"), fat_entry(2, "A", 4, 10),
                               fat_entry(2, "B", 20, 10)});
    dialogs.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(place(load("OBDII", 8, 0x55, "91V5.00")));
    f.Image_Sector_Count = static_cast<std::uint16_t>(f.Device_SectorCount);
    ASSERT_TRUE(f.Function_Program());
    ASSERT_TRUE(f.Function_ReadFAT());
    ASSERT_EQ(f.FatHeader_CARD.EntryCount, 3);
    EXPECT_EQ(catalogue::fat_text(f.FatData_CARD[1].Version), "91V5.00");
    EXPECT_EQ(f.FatData_CARD[2].Start, 236u);
    EXPECT_EQ(f.FatData_CARD[3].Start, 246u);
    // Both ends of the enlarged system are read, and the outer ends of the moved block: A's first
    // sector and B's last.
    for (const auto& [sector, content] :
         {std::pair{0u, Stream(kSector, 0x55)}, std::pair{7u, Stream(kSector, 0x55)},
          std::pair{236u, CardImageBuilder::pattern(4)},
          std::pair{255u, CardImageBuilder::pattern(29)}}) {
        SCOPED_TRACE(sector);
        ASSERT_TRUE(f.Function_ReadSector(sector, false));
        EXPECT_EQ(f.Bulk_Stream, content);
    }
}

TEST_F(Placing, ALargerSystemFitsWhenEverythingAboveItWasRemoved) {
    std::vector<KDX_FatData> entries = three_islands();
    TForm_MAIN& f = card_with(entries);
    // Kind 0 marks a slot as free, though its Start and Sectors still stand. The space check must
    // not count such entries as obstacles.
    f.FatData_OUT[2].Kind = f.FatData_OUT[3].Kind = 0;  // removed, not yet programmed
    dialogs.answers = {BoxAnswer::Yes};
    // Runs over 0-199 and so across the old places of A and B. No notice about moving data
    // appears, since nothing is left to move.
    ASSERT_TRUE(place(load("OBDII", 200, 0x55, "91V5.00")));
    EXPECT_EQ(box_texts(), std::vector<std::string>{"OverwriteOBDII ??"});
    EXPECT_EQ(f.FatData_OUT[1].Sectors, 200u);
    EXPECT_FALSE(f.Source_Is_Card);
}

}  // namespace
}  // namespace kadexa
