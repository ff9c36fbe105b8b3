// Reads that must not land on another sector than asked: logical reads of the mapped
// generations go through the table read at detection, unmapped ones read as blank, the card's
// size bounds generations I to III with and without raw; and the size of the VI test card.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "support/card_image_builder.h"

namespace kadexa {
namespace {

using test::CardImageBuilder;
using test::DeviceFixture;
using test::fat_entry;

TEST(SectorBounds, MappedLogicalReadsGoThroughTheTableAndUnmappedOnesReadBlank) {
    DeviceFixture f;
    auto& card = f.card("COM1", 5);
    CardImageBuilder b(7968, true);
    // The second entry starts at sector 10 and has three sectors, so 11 lies inside it, while 30
    // belongs to neither entry.
    b.entry(fat_entry(2, "SYSTEM", 0, 4)).entry(fat_entry(2, "BMW", 10, 3));
    b.table_at(7992, 7993);
    // The image must be on the card before detection, because the mapping table is read then and
    // later logical reads rely on that copy.
    test::load_card_image(card.cartridge().flash(), b.build());
    auto& form = f.detected("COM1");
    ASSERT_TRUE(form.Device_Connected);

    ASSERT_TRUE(form.Function_ReadSector(11, false));
    EXPECT_EQ(form.Bulk_Stream, CardImageBuilder::pattern(11));
    // Taken after the mapped read, so the comparison below covers the read of sector 30 alone.
    const std::size_t headers = f.sent("A1 ");
    ASSERT_TRUE(form.Function_ReadSector(30, false));
    // The read succeeds with a full 64 KB of 0xFF, the content of erased flash, so a caller need
    // not treat a hole in the map as an error.
    EXPECT_EQ(form.Bulk_Stream, Stream(65536, 0xFF));
    EXPECT_TRUE(f.memo1_has("Logical sector 001E is not mapped: read as blank"));
    EXPECT_EQ(f.sent("A1 "), headers) << "nothing is asked of the card";
    EXPECT_EQ(f.sent("A1 EA 74 "), 0u);
}

TEST(SectorBounds, TheCardSizeBoundsGenerationsOneToThreeWithAndWithoutRaw) {
    struct Case {
        int gen;
        std::uint32_t sectors;
        const char* why;
    };
    constexpr Case cases[] = {
        {1, 128, "generation I: sector 128 would be select 0x80"},
        {2, 128, "generation II"},
        {3, 1024, "generation III"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceFixture f;
        f.card("COM1", c.gen);
        auto& form = f.detected("COM1");
        ASSERT_EQ(form.Device_SectorCount, c.sectors);
        for (bool raw : {false, true}) {
            // Counted afresh for both values of raw, so a command sent in either round shows up.
            const std::size_t lines = form.Memo2.lines.size();
            EXPECT_FALSE(form.Function_ReadSector(c.sectors, raw));
            EXPECT_TRUE(form.Bulk_Stream.empty());
            EXPECT_EQ(form.Memo2.lines.size(), lines) << "nothing was sent";
        }
        // Sectors run from 0 to the count less one. Reading 127 on a card of 128 must still work,
        // which guards against a bound that is one too tight.
        EXPECT_TRUE(form.Function_ReadSector(c.sectors - 1, true));
        // Writing keeps the same bound as reading.
        EXPECT_FALSE(form.Function_ProgramSector(c.sectors, false, false));
    }
}

TEST(SectorBounds, TheVITestCardTakesItsSizeFromItsUnits) {
    DeviceFixture f;
    sim::Config config;
    config.type = 0x7F;
    config.units = 8000;
    f.card("COM1", 6, config);
    auto& form = f.detected("COM1");
    ASSERT_TRUE(form.Device_Connected);
    ASSERT_EQ(form.Device_Generation, Generation::KDX6);
    EXPECT_EQ(form.Device_UnitCount6, 8000u);
    EXPECT_EQ(form.KDX6_N_max, 8000u);
    // The sector count differs from the number of units, 16384 against 8000, so the two must not
    // be used for one another.
    EXPECT_EQ(form.Device_SectorCount, 16384u);
    EXPECT_EQ(form.MapSector_A, 7998) << "the table pairs stay those of its 16-bit size";
    EXPECT_TRUE(form.Function_ReadSector(0, false));
    EXPECT_TRUE(f.dialogs.boxes.empty());
}

TEST(SectorBounds, GenerationSixLogsItsLayoutNumbers) {
    DeviceFixture f;
    sim::Config config;
    config.units = 32768;
    f.card("COM1", 6, config);
    f.detected("COM1");
    // The first value is the 32768 units written in hex. The last two are decimal and belong
    // together: 12 directory units with 256 items in each make 3072.
    for (const char* line : {"KDX6_N_max= 00008000", "KDX6_N_max_alligned64KB= 0000C000",
                             "KDX6_N_AllocationTable= 00000003", "KDX6_N_dirTable= 12",
                             "KDX6_N_MaxFileDirItems= 3072"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(f.memo1_has(line));
    }
}

TEST(SectorBounds, AGenerationVSizeOfAtMost32UnitsIsRefusedAndSaysWhy) {
    DeviceFixture f;
    auto& peer = f.silent("COM1");
    // The reported size ends the answer: 0x20 is 32 units, one short of the smallest size
    // accepted.
    test::Bytes answer{0x8A, 0xC0, 0, 0, 0, 1, 0, 1, 0x2C, 0x5A, 0x8C, 0x00, 0x00, 0x00, 0x20};
    std::uint8_t sum = 0;
    // The bytes add up to 638, which leaves 126, or 0x7E, in eight bits. With a correct checksum
    // the answer counts as received, so the refusal comes from the size and not from a damaged
    // frame.
    for (auto v : answer) sum = static_cast<std::uint8_t>(sum + v);
    answer.push_back(sum);
    peer.replies.push_back(test::ScriptedPeer::once(answer));
    auto& form = f.detected("COM1");
    EXPECT_FALSE(form.Device_Connected);
    EXPECT_TRUE(f.memo1_has("The reported size of 32 units is impossible: at least 33 are needed"));
    EXPECT_TRUE(f.memo1_has("Fault code:0001"));
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.dialogs.boxes[0].text, "Please update new installation software!!");
}

}  // namespace
}  // namespace kadexa
