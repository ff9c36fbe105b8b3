// Sector commands against simulated cartridges: what reaches the flash, from which image,
// the mapping of generations IV-V, the pair erase and the erase rules of I and II.
#include <gtest/gtest.h>

#include "core/app/check_values.h"
#include "core/device/proven_read.h"
#include "core/link/link.h"
#include "device_fixture.h"

namespace kadexa {
namespace {

using test::Bytes;
using test::DeviceFixture;

// The i / 251 term shifts the run as it goes on, so blocks inside a sector differ: pattern(1) has
// 1 at offset 0, 2 at offset 256 and 17 at offset 4096. A packet stored at the wrong offset is
// therefore noticed.
Bytes pattern(std::uint8_t seed, std::size_t n = 65536) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
    return b;
}

// The sums come from data, so the same bytes must stand in the image at sector source. The leading
// 1 marks a sector with content; a blank one has 0 there.
SectorRecord record_for(const Bytes& data, std::uint16_t source = 0, bool rewrite = true) {
    const auto pair = check_pair(data);
    return SectorRecord{1, static_cast<std::uint8_t>(rewrite), pair.sum, pair.xr, source};
}

// Grows the image with 0xFF as needed and never shrinks it: put(image, 2, data) on an empty image
// gives 196608 bytes with sectors 0 and 1 blank. Room is made for one sector, so data may hold at
// most 65536 bytes.
void put(Bytes& image, std::size_t sector, const Bytes& data) {
    if (image.size() < (sector + 1) * 65536) image.resize((sector + 1) * 65536, 0xFF);
    std::copy(data.begin(), data.end(),
              image.begin() + static_cast<std::ptrdiff_t>(sector * 65536));
}

TEST(ProgramSector, EveryGenerationWritesItsSourceAndReadsItBackExactly) {
    for (int gen : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE("generation " + std::to_string(gen));
        DeviceFixture f;
        auto& card = f.card("COM1", gen);
        auto& form = f.detected("COM1");
        ASSERT_TRUE(form.Device_Connected);
        const Bytes data = pattern(static_cast<std::uint8_t>(gen));
        // Source sector 2 and target sector 9 differ on purpose, so mixing up the two numbers
        // cannot pass unnoticed.
        put(form.Load_Image, 2, data);
        form.Sector_Table[9] = record_for(data, 2);
        ASSERT_TRUE(form.Function_ProgramSector(9, false, false));
        ASSERT_TRUE(form.Function_ReadSector(9, false));
        EXPECT_EQ(form.Bulk_Stream, data);
        // The link must be back in this mode and the busy flag cleared, or the next command would
        // start from the state of the bulk read.
        EXPECT_EQ(form.link().receive_mode(), 1);
        EXPECT_FALSE(form.Flag_test_busy);
        // On generations IV and V sector 9 is a logical number and its data lies wherever the map
        // put it, so the flash is compared directly just for the generations without a map.
        if (gen <= 3) {
            EXPECT_EQ(card.cartridge().flash().read_block(9), data);
        }
    }
}

TEST(ProgramSector, GenerationSixUnitsComeFromTheirImages) {
    DeviceFixture f;
    auto& card = f.card("COM1", 6);
    auto& form = f.detected("COM1");
    ASSERT_EQ(form.Device_Generation, Generation::KDX6);
    const Bytes dir = pattern(1), uat = pattern(2), file = pattern(3);
    put(form.Dir_Image, 3, dir);
    form.UAT_Image = uat;
    put(form.Load_Image, 4, file);
    // Makes sure that unit 3 really lies inside the directory table before it is written from
    // Dir_Image.
    ASSERT_GT(form.KDX6_N_dirTable, 3u);
    const std::uint32_t uat_unit = form.KDX6_N_max - 1;
    const std::uint32_t file_unit = form.KDX6_N_dirTable + 10;
    // The second argument chooses the image: 0 is Dir_Image, 1 is Load_Image and 2 is UAT_Image.
    // The third is the sector inside that image, so the units on the card and their sources are
    // independent.
    ASSERT_TRUE(form.KDX6_program_sector(3, 0, 3));
    ASSERT_TRUE(form.KDX6_program_sector(uat_unit, 2, 0));
    ASSERT_TRUE(form.KDX6_program_sector(file_unit, 1, 4));
    EXPECT_EQ(card.cartridge().flash().read_block(3), dir);
    EXPECT_EQ(card.cartridge().flash().read_block(uat_unit), uat);
    EXPECT_EQ(card.cartridge().flash().read_block(file_unit), file);
    ASSERT_TRUE(form.Function_ReadSector(file_unit, false));
    EXPECT_EQ(form.Bulk_Stream, file);
    // One header for each of the three programs: none of them needed a second attempt.
    EXPECT_EQ(f.sent("09 A0 "), 3u);
}

TEST(ProgramSector, GenerationThreeSectorOneUsesTheSystemCommandAndTheCardImage) {
    DeviceFixture f;
    auto& card = f.card("COM1", 3);
    auto& form = f.detected("COM1");
    const Bytes fat = pattern(9), other = pattern(10);
    put(form.Card_Image, 1, fat);
    // The record's source field points at this sector of Load_Image. If the system sector were
    // taken from there like ordinary data, the flash would hold other and the last check would
    // fail.
    put(form.Load_Image, 0, other);
    form.Sector_Table[1] = record_for(fat, 0, false);
    ASSERT_TRUE(form.Function_ProgramSector(1, false, true));
    EXPECT_EQ(f.sent("A7 00 01 00 00 00 10 "), 1u);
    // The ordinary program command must not be sent for this sector, not even in addition to the
    // system one.
    EXPECT_EQ(f.sent("A0 00 01 "), 0u);
    EXPECT_EQ(card.cartridge().flash().read_block(1), fat);
}

TEST(ProgramSector, MappedCardsRewriteToTheLowestFreeSectorAndFreeTheOldOneWithTheTable) {
    DeviceFixture f;
    auto& card = f.card("COM1", 5);
    auto& form = f.detected("COM1");
    // With 0, 1 and 2 taken, the lowest free physical sector is 3, which makes the numbers below
    // predictable.
    for (int p = 0; p < 3; ++p) form.Sector_Used[p] = 1;
    const Bytes first = pattern(1), second = pattern(2), third = pattern(3);
    put(form.Load_Image, 0, first);
    put(form.Load_Image, 1, second);
    put(form.Load_Image, 2, third);

    form.Sector_Table[5] = record_for(first, 0);
    ASSERT_TRUE(form.Function_ProgramSector(5, false, false));
    EXPECT_EQ(form.Mapping_Table[5], 3);
    EXPECT_EQ(form.Sector_Used[3], 1);

    // The card's table names 3 until a new one is written: a cut must find it whole.
    form.Sector_Table[5] = record_for(second, 1);
    // Sector 3 still counts as used because the table on the card names it, so the lowest free one
    // is now 4. Both versions stay in the flash until the table is written.
    ASSERT_TRUE(form.Function_ProgramSector(5, false, false));
    EXPECT_EQ(form.Mapping_Table[5], 4) << "the rewrite never lands on its own old sector";
    EXPECT_EQ(form.Sector_Used[3], 1);
    EXPECT_EQ(card.cartridge().flash().read_block(3), first);
    EXPECT_EQ(card.cartridge().flash().read_block(4), second);

    // The second argument chooses the address: false goes through the map, so 5 means physical 4;
    // true takes the number as the physical sector itself.
    ASSERT_TRUE(form.Function_ReadSector(5, false));
    EXPECT_EQ(form.Bulk_Stream, second) << "logical 5 through the map";
    ASSERT_TRUE(form.Function_ReadSector(4, true));
    EXPECT_EQ(form.Bulk_Stream, second) << "physical 4, raw";
    ASSERT_TRUE(form.Function_ReadSector(5, true));
    EXPECT_EQ(form.Bulk_Stream, Bytes(65536, 0xFF)) << "raw 5 bypasses the map";

    // This is the step that releases retired sectors. Releasing 3 any earlier would allow the data
    // still named by the card's table to be overwritten.
    ASSERT_TRUE(form.Function_Write_Mapping_Table());
    EXPECT_EQ(form.Sector_Used[3], 0) << "free once the new table is on the card";
    EXPECT_TRUE(form.Retired_Sectors.empty());
    form.Sector_Table[5] = record_for(third, 2);
    // Now 3 is free and 4 is the sector named by the card, so the third version goes to 3 and the
    // two places have changed roles.
    ASSERT_TRUE(form.Function_ProgramSector(5, false, false));
    EXPECT_EQ(form.Mapping_Table[5], 3) << "the lowest free sector again";
    EXPECT_EQ(form.Sector_Used[4], 1) << "the new table names 4";
}

TEST(ProgramSector, MappedCardsSkipBlankSectorsAndWriteTheTablePairInPlace) {
    DeviceFixture f;
    auto& card = f.card("COM1", 4);
    auto& form = f.detected("COM1");
    // A leading 0 marks the sector as blank while the second field still asks for a rewrite: there
    // is nothing to send, but the old mapping has to go.
    form.Sector_Table[7] = SectorRecord{0, 1, 0, 0, 0};
    form.Mapping_Table[7] = 40;
    form.Sector_Used[40] = 1;
    // Succeeds by dropping the map entry. Physical 40 is retired and not freed, for the same
    // reason as after a rewrite.
    ASSERT_TRUE(form.Function_ProgramSector(7, false, false));
    EXPECT_EQ(form.Mapping_Table[7], kUnmapped) << "an all-0xFF sector stays unmapped";
    EXPECT_EQ(form.Sector_Used[40], 1) << "the card's table still names its old sector";

    const Bytes a = pattern(5), b = pattern(6);
    // The image holds the two table sectors one after the other, A and then B, so MapSector_B has
    // to be taken from the second 65536 bytes.
    form.Mapping_Image = a;
    form.Mapping_Image.insert(form.Mapping_Image.end(), b.begin(), b.end());
    ASSERT_TRUE(form.Function_ProgramSector(form.MapSector_B, true, false));
    EXPECT_EQ(card.cartridge().flash().read_block(form.MapSector_B), b);
    // The table sectors sit at fixed places and must not get an entry in the map they carry.
    EXPECT_EQ(form.Mapping_Table[form.MapSector_B], kUnmapped);

    ASSERT_TRUE(form.Function_Write_Mapping_Table());
    EXPECT_EQ(form.Sector_Used[40], 0) << "free once the new table is on the card";
}

TEST(ProgramSector, MappedCardWithNoFreeSectorFailsAtOnce) {
    DeviceFixture f;
    f.card("COM1", 5);
    auto& form = f.detected("COM1");
    // The range ends one past index Device_SectorCount, so that entry is marked as well and the
    // search finds nothing anywhere.
    std::fill(form.Sector_Used.begin(), form.Sector_Used.begin() + form.Device_SectorCount + 1, 1);
    const Bytes data = pattern(1);
    put(form.Load_Image, 0, data);
    // Not a rewrite, and no sector is retired, so the two ways out that a full card may still have
    // are closed too.
    form.Sector_Table[5] = record_for(data, 0, false);
    const auto start = f.clock.now_ms();
    EXPECT_FALSE(form.KDX4_Function_ProgramSector(5, false, false));
    // Equal virtual times rule out a hidden pause or retry: when no sector can be chosen, trying
    // again cannot help.
    EXPECT_EQ(f.clock.now_ms(), start) << "nothing sent, no wait";
    EXPECT_EQ(form.StaticText_Status2.caption, "Fault code:0032");
    EXPECT_TRUE(f.memo1_has("No free sector left on the card: it is full."));
    EXPECT_EQ(form.Mapping_Table[5], kUnmapped);
}

TEST(ProgramSector, AFullMappedCardRewritesIntoARetiredSectorRatherThanFail) {
    struct Case {
        std::uint16_t logical;
        bool rewrite;
        std::uint16_t expected;
        const char* why;
    };
    // Logical 2 and 5 sit on physical 9 and 3; 2 has just been rewritten elsewhere, so 9 is
    // retired. Nothing else is free.
    constexpr Case cases[] = {
        {5, true, 3, "a rewrite with no free sector goes back to its own old place"},
        {6, false, 9, "a new sector with no free one takes the retired sector"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceFixture f;
        auto& card = f.card("COM1", 5);
        auto& form = f.detected("COM1");
        std::fill(form.Sector_Used.begin(), form.Sector_Used.begin() + form.Device_SectorCount + 1,
                  1);
        // Set for both cases. A rewrite of 5 has its own old sector to go back to, while 6 has no
        // place at all and must use the retired one.
        form.Mapping_Table[5] = 3;
        form.Retired_Sectors = {9};
        const Bytes data = pattern(4);
        put(form.Load_Image, 0, data);
        form.Sector_Table[c.logical] = record_for(data, 0, c.rewrite);
        ASSERT_TRUE(form.Function_ProgramSector(c.logical, false, false));
        EXPECT_EQ(form.Mapping_Table[c.logical], c.expected);
        EXPECT_EQ(card.cartridge().flash().read_block(c.expected), data);
        // Going back to 3 leaves 9 on the list. Taking 9 must remove it, because writing the table
        // frees whatever is still listed and would release a sector that is in use again.
        const std::vector<std::uint16_t> left =
            c.rewrite ? std::vector<std::uint16_t>{9} : std::vector<std::uint16_t>{};
        EXPECT_EQ(form.Retired_Sectors, left) << "a sector taken back is retired no more";
    }
}

TEST(ProgramSector, ASecondProgramWhileOneRunsIsRefused) {
    DeviceFixture f;
    f.card("COM1", 5);
    auto& form = f.detected("COM1");
    // Set by hand to stand for a program that is still running. The four calls must neither send
    // anything nor clear it.
    form.Flag_test_busy = true;
    // Memo2 records the traffic, so an unchanged number of lines shows that each refusal came
    // before the first command.
    const std::size_t traffic = form.Memo2.lines.size();
    EXPECT_FALSE(form.KDX4_Function_ProgramSector(5, false, false));
    EXPECT_FALSE(form.KDX4_Function_ProgramSector_for_real_address(5, false));
    EXPECT_FALSE(form.KDX6_program_sector(5, 1, 0));
    EXPECT_FALSE(form.KDX6_WriteSystemSpace(0, 0, 1));
    // One box for each refused call, in call order; the first two calls share the same text.
    ASSERT_EQ(f.dialogs.boxes.size(), 4u);
    EXPECT_EQ(f.dialogs.boxes[0].text, "kdx4_program_sector-- (Flag_test_busy  = TRUE)");
    EXPECT_EQ(f.dialogs.boxes[1].text, "kdx4_program_sector-- (Flag_test_busy  = TRUE)");
    EXPECT_EQ(f.dialogs.boxes[2].text, "KDX6_program_sector-- (Flag_test_busy  = TRUE)");
    EXPECT_EQ(f.dialogs.boxes[3].text,
              "KDX6_program_sKDX6_WriteSystemSpace, (Flag_test_busy  = TRUE)");
    EXPECT_TRUE(form.Flag_test_busy) << "the running program still owns the flag";
    EXPECT_EQ(form.Memo2.lines.size(), traffic) << "nothing was sent";
}

TEST(ProgramSector, WriteToHereProgramsAtTheTypedOffsetAndLeavesTheMapAlone) {
    DeviceFixture f;
    auto& card = f.card("COM1", 4);
    auto& form = f.detected("COM1");
    const Bytes data = pattern(8), table = pattern(9);
    put(form.Load_Image, 0, data);
    form.Mapping_Image = table;
    form.Sector_Table[5] = record_for(data, 0);
    form.CheckBox_write_to_here.checked = true;
    // The typed number is added to the sector number: 100 and sector 5 give physical 105.
    form.Edit_asign_sector_number.caption = "100";
    // A copy taken before the write, to show that this way of writing takes no sector from the
    // free ones.
    const auto used = form.Sector_Used;

    ASSERT_TRUE(form.Function_ProgramSector(5, false, false));
    EXPECT_EQ(card.cartridge().flash().read_block(105), data);
    EXPECT_EQ(form.Mapping_Table[5], kUnmapped);
    EXPECT_EQ(form.Sector_Used, used);

    // The box is still ticked here, so the table sector shows that the offset is not applied to
    // it.
    ASSERT_TRUE(form.Function_ProgramSector(form.MapSector_A, true, false));
    EXPECT_EQ(card.cartridge().flash().read_block(form.MapSector_A), table)
        << "the table pair is always written at its own place";
}

TEST(ProgramSector, APacketWithoutAnswerIsLoggedAndTheSectorStartsAgain) {
    struct Case {
        int gen;
        // Drop number 6 is the fifth packet, since the header is number 1. Packets are 4096 bytes,
        // so on generation V it is named by its offset, 4 times 4096 = 16384.
        std::uint64_t drop;  // counted from the end of detection: the header, then the packets
        const char* line;
        int pause_ms;
        const char* why;
    };
    constexpr Case cases[] = {
        {5, 6, "send_write_pkg_no_response,pkg: 16384", 7000,
         "generation V: the fifth packet, by its byte offset; the same physical sector again"},
        {6, 6, "send_write_pkg_no_response,pkg: 16384", 700, "generation VI: a shorter pause"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceFixture f;
        auto& card = f.card("COM1", c.gen);
        auto& form = f.detected("COM1");
        ASSERT_TRUE(form.Device_Connected);
        // Armed after detection, so the exchanges of the detection do not use up the count.
        card.cartridge().arm_faults(test::drop_unit(c.drop));
        const Bytes data = pattern(3);
        put(form.Load_Image, 0, data);
        std::uint32_t target = 0;
        const auto start = f.clock.now_ms();
        if (c.gen == 6) {
            target = form.KDX6_N_dirTable + 2;
            ASSERT_TRUE(form.KDX6_program_sector(target, 1, 0));
        } else {
            form.Sector_Table[4] = record_for(data, 0, false);
            ASSERT_TRUE(form.Function_ProgramSector(4, false, false));
            // The map tells where the data went. The second attempt must find the lowest free
            // sector, 0, again; had the first attempt kept it, the data would be in 1 and two
            // sectors would be marked as used.
            target = form.Mapping_Table[4];
            EXPECT_EQ(target, 0u);
            EXPECT_EQ(std::count(form.Sector_Used.begin(), form.Sector_Used.end(), 1), 1)
                << "the half-written sector was released before it was taken again";
        }
        EXPECT_TRUE(f.memo1_has(c.line));
        // A lower bound in virtual time: the pause before the new attempt must really have been
        // waited.
        EXPECT_GE(f.clock.now_ms() - start, static_cast<std::uint64_t>(c.pause_ms));
        EXPECT_EQ(card.cartridge().flash().read_block(target), data);
        // An attempt that was repeated with success must not leave the final fault code on
        // display.
        EXPECT_TRUE(form.StaticText_Status2.caption.find("0032") == std::string::npos);
    }
}

TEST(ProgramSector, GenerationSixSystemSpaceComesFromTheCardImage) {
    DeviceFixture f;
    auto& card = f.card("COM1", 6);
    auto& form = f.detected("COM1");
    card.cartridge().arm_faults(test::drop_unit(6));  // the header, then packet number 4
    const Bytes image = pattern(5, 4 * 65536);
    form.Card_Image = image;
    // Area 1, starting at sector 2 of Card_Image, 20 packets: 16 fill the first unit and 4 go into
    // the next. The header carries the same count as 0x14.
    ASSERT_TRUE(form.KDX6_WriteSystemSpace(1, 2, 20));  // one unit and four packets
    EXPECT_TRUE(f.memo1_has("send_write_pkg_no_response,pkg: 4"));
    EXPECT_EQ(f.sent("04 AB 01 00 14 "), 2u) << "the attempt starts again with its header";

    // Area 1 starts at system unit 64.
    ASSERT_TRUE(form.KDX6_Function_ReadSector(64, true));
    EXPECT_EQ(form.Bulk_Stream, Bytes(image.begin() + 2 * 65536, image.begin() + 3 * 65536));
    ASSERT_TRUE(form.KDX6_Function_ReadSector(65, true));
    // Four packets of 4096 bytes were sent into this unit, so just its first 16384 bytes can be
    // compared.
    EXPECT_TRUE(std::equal(image.begin() + 3 * 65536, image.begin() + 3 * 65536 + 4 * 4096,
                           form.Bulk_Stream.begin()));
    EXPECT_FALSE(form.Flag_test_busy);
}

TEST(ProgramSector, UnplugMidProgramEndsWith0032AndTheNextNoticeClosesThePort) {
    struct Case {
        int gen;
        std::uint64_t unplug_after;
        const char* why;
    };
    // Counted from the end of detection.
    constexpr Case cases[] = {
        {1, 3, "generation I: the select, the write command, then the 64 KB are lost"},
        {3, 5, "generation III: the header and a few packets"},
        {5, 5, "generation V: the same, then the second run of the fallback"},
        {6, 1, "generation VI: every header retry goes unanswered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceFixture f;
        auto& card = f.card("COM1", c.gen);
        auto& form = f.detected("COM1");
        ASSERT_TRUE(form.Device_Connected);
        // Armed after the connection was checked, so that the card disappears during the program
        // and not during detection.
        card.cartridge().arm_faults(test::unplug_after(c.unplug_after));
        const Bytes data = pattern(1);
        put(form.Load_Image, 0, data);
        form.Sector_Table[4] = record_for(data, 0, false);
        const auto start = f.clock.now_ms();
        // Generation VI is given a unit and a source directly, while the others take the source
        // from the record in Sector_Table.
        const bool ok = c.gen == 6 ? form.KDX6_program_sector(form.KDX6_N_dirTable + 4, 1, 0)
                                   : form.Function_ProgramSector(4, false, false);
        EXPECT_FALSE(ok);
        // The retries and pauses differ between generations, so this is one generous limit for
        // all: giving up must come to an end, however many attempts are made.
        EXPECT_LT(f.clock.now_ms() - start, 150000u) << "bounded in virtual time";
        EXPECT_EQ(form.StaticText_Status2.caption, "Fault code:0032");
        EXPECT_FALSE(form.Flag_test_busy);

        // The failed program itself does not close the port. The removal notice does, and the loop
        // has to run for a while before its effect can be checked.
        form.WinCallBackOBJ1OsCallBack({kDeviceChangeMessage, kDeviceRemoveComplete, 0, 0});
        f.loop.pump(2000);
        EXPECT_FALSE(form.Device_Connected);
        EXPECT_FALSE(f.port.is_open());
        EXPECT_FALSE(form.Button_Erase.enabled);
    }
}

TEST(ReadSector, ShortReadsFailWith0056AndEmptyTheStream) {
    DeviceFixture f;
    sim::Config config;
    config.faults.unplug_after = 3;
    f.card("COM1", 3, config);
    auto& form = f.detected("COM1");
    EXPECT_FALSE(form.Function_ReadSector(2, false));
    // The bytes that did arrive are thrown away, so a caller cannot take a partial sector for a
    // whole one.
    EXPECT_TRUE(form.Bulk_Stream.empty());
    EXPECT_EQ(form.link().receive_mode(), 1);
}

TEST(ReadSector, GenerationOneChecksumMismatchReportsBothSums) {
    DeviceFixture f;
    f.make({.Edition = 3});  // a single attempt
    f.form.reset();
    auto& card = f.card("COM1", 1);
    auto& form = f.detected("COM1", {.Edition = 3});
    card.cartridge().arm_faults(test::bad_sums(1));
    // The stored data is intact and the card's reported sums are what is wrong, so the mismatch
    // comes from comparing the two and not from damaged bytes.
    card.cartridge().flash().replace(2, 0, pattern(4));
    EXPECT_FALSE(form.Function_ReadSector(2, false));
    EXPECT_EQ(form.StaticText_Status2.caption, "Fault code:0055");
    EXPECT_TRUE(f.memo1_has("Error sector No. : 02"));
    const auto pair = check_pair(pattern(4));
    static constexpr char hex[] = "0123456789ABCDEF";
    // Two uppercase hex digits, high half first: 0x5C becomes 5C.
    const auto h = [](std::uint8_t v) { return std::string{hex[v >> 4], hex[v & 15]}; };
    // The sums shown for this side are worked out from the bytes received, so they must equal the
    // sums of the pattern itself.
    EXPECT_TRUE(f.memo1_has("CheckSum (File Manager): " + h(pair.sum) + " " + h(pair.xr)));
    // All 65536 bytes arrived, yet data that fails its sums is not handed on.
    EXPECT_TRUE(form.Bulk_Stream.empty());
}

TEST(EraseFlash, PairEraseSparesOrRestoresThePartner) {
    DeviceFixture f;
    auto& card = f.card("COM1", 3);
    auto& form = f.detected("COM1");
    auto& flash = card.cartridge().flash();
    flash.program_and(6, 0, pattern(1));
    flash.program_and(7, 0, pattern(2));

    form.Sector_Table[6].Rewrite = 1;
    // Emptied first, so that an empty log afterwards speaks for this erase alone.
    form.Memo2.clear();
    // A pair shares one erase, so with 6 flagged the call for 7 counts on the erase of 6 having
    // been made already and sends nothing. The lower sector of a pair therefore has to be erased
    // first.
    EXPECT_TRUE(form.Erase_Flash(1, 7));
    EXPECT_TRUE(form.Memo2.lines.empty()) << "7 was erased together with its flagged partner 6";

    form.Sector_Table[6].Rewrite = 0;
    // Sector 7 is not part of the job, but the command wipes both. It has to be read before the
    // erase and programmed back after it.
    ASSERT_TRUE(form.Erase_Flash(1, 6));
    EXPECT_EQ(flash.read_block(6), Bytes(65536, 0xFF));
    EXPECT_EQ(flash.read_block(7), pattern(2)) << "the partner was read, erased and written back";
    EXPECT_EQ(f.sent("A1 00 07 "), 2u) << "read twice, the reads agreeing";
    EXPECT_EQ(f.sent("A2 00 06 "), 1u) << "erased";
    EXPECT_EQ(f.sent("A0 00 07 "), 1u) << "written back";
    // The saved copy remains in Partner_Save after it was written back.
    EXPECT_EQ(form.Partner_Save, pattern(2));
}

// The partner is programmed back from what was read: only a read that a second one confirms
// may be; a line too noisy for two to agree leaves the pair as it is and names the sector.
TEST(EraseFlash, ThePartnerIsWrittenBackOnlyFromReadsThatAgree) {
    struct Case {
        // corrupt_block damages a single block, counted over the reads; corrupt_blocks_from
        // damages every block from that number on. A value of 0 switches the fault off.
        std::uint64_t corrupt_block, corrupt_blocks_from;
        bool erased;
        const char* why;
    };
    // A sector is read in 16 blocks, so block 8 falls into the first read of the partner and block
    // 24 into the second.
    constexpr Case cases[] = {
        {8, 0, true, "a byte flipped in the first read: a third read agrees with the second"},
        {24, 0, true, "a byte flipped in the second read: a third agrees with the first"},
        {0, 1, false, "every read differs: the pair is not erased"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceFixture f;
        auto& card = f.card("COM1", 3);
        auto& form = f.detected("COM1");
        auto& flash = card.cartridge().flash();
        flash.program_and(6, 0, pattern(1));
        flash.program_and(7, 0, pattern(2));
        sim::Faults noise;
        noise.corrupt_block = c.corrupt_block;
        noise.corrupt_blocks_from = c.corrupt_blocks_from;
        card.cartridge().arm_faults(noise);
        form.Sector_Table[6].Rewrite = 1;
        // The partner is not flagged for rewriting, which is what makes its content worth saving
        // and brings the reads into play.
        form.Sector_Table[7].Rewrite = 0;
        EXPECT_EQ(form.Erase_Flash(1, 6), c.erased);
        EXPECT_EQ(flash.read_block(7), pattern(2)) << "the partner as it was";
        EXPECT_EQ(f.sent("A2 00 06 "), c.erased ? 1u : 0u);
        // Three reads are enough when one of them was damaged, as the other two agree. With all of
        // them different the fourth is the last, and the erase command must not follow.
        EXPECT_EQ(f.sent("A1 00 07 "), c.erased ? 3u : 4u);
        const std::string said =
            "Sector 7 could not be read reliably (4 reads, no two alike); it was not "
            "erased or written";
        EXPECT_EQ(f.memo1_has(said), !c.erased);
        // The text must stay empty after a success, because a filled one means that a sector was
        // given up as unreadable.
        EXPECT_EQ(kadexa::device::unreliable_read_text(form).empty(), c.erased);
    }
}

TEST(EraseFlash, PartnerThatCannotBeReadKeepsThePairUnerased) {
    DeviceFixture f;
    sim::Config config;
    config.faults.unplug_after = 2;
    auto& card = f.card("COM1", 3, config);
    auto& form = f.detected("COM1");
    card.cartridge().flash().program_and(7, 0, pattern(2));
    EXPECT_FALSE(form.Erase_Flash(1, 6));
    // The order is what protects the partner: the erase may be sent only when a good copy is in
    // hand.
    EXPECT_EQ(f.sent("A2 00 06 "), 0u);
    EXPECT_EQ(card.cartridge().flash().read_block(7), pattern(2));
}

// The card goes away just before the pair erase: the erase's 200,000 ms try is not waited
// out, and the fault says the cartridge was unplugged.
TEST(EraseFlash, ACardGoneBeforeThePairEraseEndsAtOnceWithThePortGoneFault) {
    DeviceFixture f;
    auto& card = f.card("COM1", 3);
    auto& form = f.detected("COM1");
    card.cartridge().flash().program_and(7, 0, pattern(2));
    // The partner's two reads that agree, each a header and 16 pulls; the erase after them is
    // never taken.
    card.cartridge().arm_faults(test::unplug_after(34));
    const auto start = f.clock.now_ms();
    EXPECT_FALSE(form.Erase_Flash(1, 6));
    EXPECT_LT(f.clock.now_ms() - start, 10000u) << "virtual time: no try was waited out";
    // Sent once and not repeated: with the port gone another try could not succeed.
    EXPECT_EQ(f.sent("A2 00 06 "), 1u);
    EXPECT_TRUE(form.Comm1_Lost());
    EXPECT_TRUE(f.memo1_has("Fault code:0002"));
    EXPECT_EQ(card.cartridge().flash().read_block(7), pattern(2));
}

// A generation-III card whose pair 6/7 holds data and was erased once for the job, so that
// the card's erase time is known; the pair 8/9 is the job's next.
struct TimedEraseCard {
    // Declared first because card and form are references obtained from it, and members are
    // initialised in this order: the card must be attached before the detection runs.
    DeviceFixture f;
    test::SimPeer& card;
    TForm_MAIN& form;
    explicit TimedEraseCard(sim::Config config = {})
        : card(f.card("COM1", 3, config)), form(f.detected("COM1")) {
        // Both pairs are flagged completely, so no partner has to be saved and any read of them in
        // the tests comes from the check for blank sectors.
        for (std::size_t s = 6; s <= 9; ++s) form.Sector_Table[s].Rewrite = 1;
        card.cartridge().flash().program_and(6, 0, pattern(1));
        // The first erase is the measurement; later calls compare its time with the reading speed
        // to decide whether a look at the pair is worth it.
        EXPECT_TRUE(form.Erase_Flash(1, 6));
        EXPECT_EQ(f.sent("A2 00 06 "), 1u);
    }
};

TEST(EraseFlash, TheFirstPairEraseOfACardIsTimedAndNotPrecededByAReadOfThePair) {
    TimedEraseCard c;
    // No erase time is known yet, so there is nothing to weigh a read against and the pair is
    // erased without looking.
    EXPECT_EQ(c.f.sent("A1 00 06 ") + c.f.sent("A1 00 07 "), 0u);
    // A little under the simulated second, to leave room for how the time is measured.
    EXPECT_GT(c.form.Card_Speed.first_erase_ms, 900u) << "the card took 1 s";
    EXPECT_GT(c.form.Card_Speed.sectors_read, 0u) << "detection read the catalogue";
}

TEST(EraseFlash, ABlankPairOfTheJobIsReadInsteadOfErased) {
    TimedEraseCard c;
    EXPECT_TRUE(c.form.Erase_Flash(1, 8));
    // The call for 8 also covers 9, and this one must not cause another read: each sector is read
    // once in total.
    EXPECT_TRUE(c.form.Erase_Flash(1, 9));
    EXPECT_EQ(c.f.sent("A2 00 08 "), 0u) << "nothing but 0xFF: the erase would change nothing";
    EXPECT_EQ(c.f.sent("A1 00 08 "), 1u);
    EXPECT_EQ(c.f.sent("A1 00 09 "), 1u);
}

TEST(EraseFlash, OneZeroByteAnywhereInThePairForcesTheErase) {
    struct Case {
        std::uint32_t sector;
        std::size_t offset;
        const char* why;
    };
    // The offsets include both ends of the pair, so a check that stops early, skips the partner or
    // looks at samples would miss at least one of them.
    static constexpr Case kCases[] = {
        {8, 0, "the first byte of the pair"},
        {8, 40000, "inside the first sector"},
        {9, 0, "the first byte of the partner"},
        {9, 65535, "the last byte of the pair"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        TimedEraseCard c;
        auto& flash = c.card.cartridge().flash();
        // Bytes of 0xFF leave the blank flash as it is, so exactly one byte of the pair is
        // changed.
        Bytes one(65536, 0xFF);
        one[k.offset] = 0x00;
        flash.program_and(k.sector, 0, one);
        EXPECT_TRUE(c.form.Erase_Flash(1, 8));
        EXPECT_EQ(c.f.sent("A2 00 08 "), 1u);
        EXPECT_EQ(flash.read_block(k.sector), Bytes(65536, 0xFF));
    }
}

TEST(EraseFlash, ACardWhoseEraseIsFasterThanAReadIsNeverReadBeforeAnErase) {
    sim::Config config;
    // One millisecond is far below the time it takes to read two sectors over the line, so
    // checking for blank sectors would cost more than the erase it could save.
    config.timing.pair_erase = 1 * sim::kMs;
    TimedEraseCard c(config);
    EXPECT_TRUE(c.form.Erase_Flash(1, 8));
    EXPECT_EQ(c.f.sent("A1 00 08 ") + c.f.sent("A1 00 09 "), 0u);
    EXPECT_EQ(c.f.sent("A2 00 08 "), 1u);
}

TEST(EraseFlash, GenerationTwoEightKilobyteBlockSectorErasesEachBlock) {
    DeviceFixture f;
    // The type has to be chosen before the card is attached, because detection takes the kind of
    // flash from the identify answer.
    auto& card = f.card("COM1", 2, [] {
        sim::Config c;
        c.type = 0x81;
        return c;
    }());
    auto& form = f.detected("COM1");
    card.cartridge().flash().program_and(0x80, 0, pattern(3));
    form.Memo2.clear();
    ASSERT_TRUE(form.Erase_Flash(1, 0x80));
    // Eight blocks of 8 KB make up the 64 KB sector. The high byte of a block's offset is i * 32,
    // so block 3 starts at 0x6000 and its command carries 60.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        static constexpr char hex[] = "0123456789ABCDEF";
        const std::string low{hex[(i * 32) >> 4], hex[(i * 32) & 15]};
        EXPECT_GE(f.sent("82 02 " + low + " "), 1u);
    }
    // A busy answer makes the long exchange send its command again, so count at least.
    EXPECT_GE(f.sent("82 04 30 "), 8u);
    EXPECT_GE(f.sent("82 01 80 "), 8u) << "the unlock list before every block";
    EXPECT_EQ(card.cartridge().flash().read_block(0x80), Bytes(65536, 0xFF));
}

TEST(EraseFlash, ChipEraseFasterThanStandardFailsWith0090) {
    DeviceFixture f;
    sim::Config config;
    config.faults.fast_erase = true;
    f.card("COM1", 1, config);
    auto& form = f.detected("COM1");
    // A first argument of 0 erases a whole chip and the second names the chip; the pair erases
    // above pass 1 and a sector number.
    EXPECT_FALSE(form.Erase_Flash(0, form.Device_FirstChip));
    EXPECT_TRUE(f.memo1_has("Standard time is 33600 ms"));
    EXPECT_TRUE(f.memo1_has("Fault code:0090"));
    const auto timed =
        std::find_if(form.Memo1.lines.begin(), form.Memo1.lines.end(),
                     [](const std::string& l) { return l.rfind("Chip 0: ", 0) == 0; });
    ASSERT_NE(timed, form.Memo1.lines.end());
    // The prefix is 8 characters long; stoul reads the digits after it and stops at the first
    // character that is not one.
    const unsigned long ms = std::stoul(timed->substr(8));
    EXPECT_GE(ms, 20000u) << "the card answered after 20 s";
    // An answer that comes too soon is taken as a failed erase, not as a fast one, so the measured
    // time must lie below the 33600 ms named in the log.
    EXPECT_LT(ms, 33600u);
}

TEST(AllErase, ErasesEveryChipAndReportsTheResult) {
    struct Case {
        int gen;
        // Left empty, the simulator uses its own type for that generation.
        std::optional<std::uint8_t> type;
        bool ok;
        const char* why;
    };
    const Case cases[] = {
        {1, {}, true, "generation I: two chips"},
        {2, 0x81, true, "generation II on two chips"},
        {3, {}, true, "generation III: the whole flash"},
        {5, {}, true, "generation V"},
        {6, {}, false, "generation VI has no erase"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceFixture f;
        sim::Config config;
        config.type = c.type;
        auto& card = f.card("COM1", c.gen, config);
        auto& form = f.detected("COM1");
        // Data is placed where the flash can be compared afterwards by physical sector; the check
        // at the end of the loop uses the same condition.
        if (c.gen <= 3) card.cartridge().flash().program_and(3, 0, pattern(1));
        form.Button_EraseClick();
        if (c.ok) {
            EXPECT_TRUE(f.memo1_has("Erase OK!"));
            // The card is read again, and that read ends with its own result.
            EXPECT_TRUE(f.memo1_has("Getting Kadexa file allocation table OK!!"));
            // The read that follows a good erase clears this text, so the lasting sign of success
            // is the line in Memo1.
            EXPECT_EQ(form.StaticText_Status1.caption, "");
        } else {
            EXPECT_EQ(form.StaticText_Status1.caption, "Erase Fail!");
        }
        EXPECT_TRUE(f.memo1_has("Erasing....."));
        // This and the following checks hold for both results: a failed erase must also fill the
        // bar, show its time and give the window back to the user.
        EXPECT_EQ(form.ProgressBar1.position, form.ProgressBar1.max);
        EXPECT_FALSE(form.StaticText_EraseTime.caption.empty());
        EXPECT_FALSE(form.Operation_Busy);
        EXPECT_TRUE(form.Main_Window.enabled);
        // One beep for success and three for failure, matched by the colour of the log.
        EXPECT_EQ(f.dialogs.beeps, c.ok ? 1 : 3);
        EXPECT_EQ(form.Memo1.font_colour, c.ok ? kBlack : kRed);
        if (c.ok && c.gen <= 3) {
            EXPECT_EQ(card.cartridge().flash().read_block(3), Bytes(65536, 0xFF));
        }
    }
}

}  // namespace
}  // namespace kadexa
