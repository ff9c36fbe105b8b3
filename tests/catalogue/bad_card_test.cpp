// Damaged catalogues read at detection: each is listed as far as it can be, the finding is in
// the operation log and on the detail line, and nothing is written to the card.
#include <gtest/gtest.h>

#include <algorithm>

#include "device/device_fixture.h"
#include "support/card_image_builder.h"

namespace kadexa {
namespace {

using test::CardImageBuilder;
using test::DeviceFixture;
using test::fat_entry;

// Loads faulty images into a simulated card, runs detection and checks what the form kept,
// reported and sent. The first test damages the list of entries, the second a single mapping entry
// whose table still has a correct sum. Both count the write and erase commands in the traffic of
// Memo2 and expect none. Both also repeat the read on its own after detection, to find the message
// on the detail line. The two constants are the sector counts given to the image builder.
constexpr std::uint32_t kGen3Sectors = 1024;
constexpr std::uint32_t kGen5Sectors = 7968;

// Traffic lines of a program, system-program, erase or chip-erase header.
std::size_t writes_sent(const TForm_MAIN& form) {
    return static_cast<std::size_t>(
        std::count_if(form.Memo2.lines.begin(), form.Memo2.lines.end(), [](const std::string& l) {
            // rfind with position 0 matches only at the start of a line, so the same bytes further
            // along in the traffic are not counted.
            for (const char* cmd : {"< A0 ", "< A2 ", "< A3 ", "< A7 "})
                if (l.rfind(cmd, 0) == 0) return true;
            return false;
        }));
}

// Entry 1 takes sectors 0 and 1, entry i one sector at i + 2, so nothing overlaps and even entry
// 305, at sector 307, lies within the 1024. That leaves the number of entries as the only fault.
std::vector<KDX_FatData> numbered(std::size_t n) {
    std::vector<KDX_FatData> out{fat_entry(2, "OBDII", 0, 2)};
    for (std::size_t i = 2; i <= n; ++i)
        out.push_back(fat_entry(2, "E" + std::to_string(i), static_cast<std::uint32_t>(i + 2), 1));
    return out;
}

TEST(BadCard, DamagedFatSectorsAreListedAsFarAsTheyGo) {
    struct Case {
        std::vector<KDX_FatData> entries;
        int declared;  // -1: as many as given
        std::int32_t listed;
        const char* finding;  // the first one
        const char* why;
    };
    // In the first case BMW would end at 1020 + 10 = 1030, past 1024. In the second, sectors 10 to
    // 14 and 12 to 15 have 12 to 14 in common.
    const Case cases[] = {
        {{fat_entry(2, "OBDII", 0, 2), fat_entry(2, "BMW", 1020, 10)},
         -1,
         2,
         "FAT entry 2 runs past the card",
         "Start + Sectors beyond the card"},
        {{fat_entry(2, "OBDII", 0, 2), fat_entry(2, "BMW", 10, 5), fat_entry(2, "FORD", 12, 4)},
         -1,
         3,
         "FAT entry 3 overlaps entry 2",
         "two entries share sectors"},
        {numbered(300), -1, 300, "FAT holds more than 256 entries",
         "a count above 256, all of it in the sector"},
        {numbered(305), 400, 305, "FAT holds more than 256 entries",
         "a count beyond what the sector holds: every entry in it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceFixture f;
        auto& card = f.card("COM1", 3);
        CardImageBuilder b(kGen3Sectors);
        for (const auto& e : c.entries) b.entry(e);
        b.shape({.declared_count = c.declared});
        test::load_card_image(card.cartridge().flash(), b.build());
        auto& form = f.detected("COM1");
        ASSERT_TRUE(form.Device_Connected);
        EXPECT_EQ(form.FatHeader_OUT.EntryCount, c.listed);
        // Slots count from 1 while the vector counts from 0. The Kind of 0 in the next slot shows
        // that the list ends there.
        EXPECT_EQ(form.FatData_OUT[static_cast<std::size_t>(c.listed)],
                  c.entries[static_cast<std::size_t>(c.listed) - 1]);
        EXPECT_EQ(form.FatData_OUT[static_cast<std::size_t>(c.listed) + 1].Kind, 0);
        EXPECT_TRUE(f.memo1_has(c.finding));
        // 305 entries are all that a 65536-byte sector holds: 151 before byte 32768 and 154 whole
        // ones of 212 bytes from there on. Only the declared 400 goes beyond that.
        if (c.declared > 305) {
            EXPECT_TRUE(f.memo1_has("FAT declares more entries than its sector holds"));
        }
        // Detection empties the detail line once connected; a read of its own leaves the
        // finding there.
        ASSERT_TRUE(form.Function_ReadFAT());
        EXPECT_EQ(form.StaticText_Status2.caption, c.finding);
        EXPECT_EQ(writes_sent(form), 0u);
    }
}

TEST(BadCard, AMappingPastTheCardIsShownDroppedAndNeverRead) {
    DeviceFixture f;
    auto& card = f.card("COM1", 5);
    CardImageBuilder b(kGen5Sectors, true);
    b.entry(fat_entry(2, "SYSTEM", 0, 4)).entry(fat_entry(2, "BMW", 10, 3));
    test::CardBlocks blocks = b.build();
    catalogue::MappingTable table = b.table();
    // Logical 11 is the middle sector of BMW, which has 10 to 12. The FAT in logical sector 1 is
    // not touched, so both entries can still be listed.
    table[11] = 0xF000;
    // Without a new sum the copy would be passed over as invalid, and the range check would never
    // see the entry.
    table[catalogue::kSumEntry] = catalogue::mapping_sum(table);
    const auto copy = test::mapping_copy(table);
    blocks[7992] = copy.a;
    blocks[7993] = copy.b;
    test::load_card_image(card.cartridge().flash(), blocks);
    auto& form = f.detected("COM1");
    ASSERT_TRUE(form.Device_Connected);
    EXPECT_TRUE(f.memo1_has("MAPPING TABLE! logical 000B -> physical F000 is past the card"));
    EXPECT_EQ(form.FatHeader_OUT.EntryCount, 2) << "the catalogue is still listed";
    EXPECT_EQ(form.Mapping_Table[11], kUnmapped) << "the pruning drops it";
    EXPECT_EQ(form.Mapping_Table[10], table[10]);
    EXPECT_EQ(writes_sent(form), 0u);
    ASSERT_TRUE(form.Function_Read_MAPPING_TABLE());
    EXPECT_EQ(form.StaticText_Status2.caption,
              "MAPPING TABLE! logical 000B -> physical F000 is past the card");

    // Before the pruning, a read through it is refused rather than sent.
    form.Mapping_Table[11] = 0xF000;
    EXPECT_FALSE(form.Function_ReadSector(11, false));
    EXPECT_TRUE(form.Bulk_Stream.empty());
    EXPECT_TRUE(
        f.memo1_has("Logical sector 000B maps to physical sector F000, past the card: not read"));
    // The physical sector number would go out high byte first, as F0 00.
    EXPECT_EQ(f.sent("A1 F0 00 "), 0u);
}

}  // namespace
}  // namespace kadexa
