// The mapping table of generation V against a simulated cartridge: which copy the read takes,
// the fresh table when none is valid, the pruning after the FAT read, where a rewrite lands,
// and the fall-back of the table write to a lower pair.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/catalogue/mapping_table_format.h"
#include "device/device_fixture.h"
#include "support/card_image_builder.h"

namespace kadexa {
namespace {

using test::CardImageBuilder;
using test::CopySpoil;
using test::DeviceFixture;
using test::fat_entry;

// The simulator's generation V: 8000 units, 7968 sectors, pairs 7992/7993 to 7998/7999.
constexpr std::uint32_t kSectors = 7968;

// The second and third entries share Start 10, so the three entries occupy only seven logical
// sectors: 0 to 3 and 10 to 12.
const std::vector<KDX_FatData> kEntries{fat_entry(2, "SYSTEM", 0, 4),
                                        fat_entry(2, "BMW", 10, 3, "Europe\\BMW"),
                                        fat_entry(2, "MINI", 10, 3, "Europe\\BMW")};

// The builder gets the entries but no stored table yet. Each test adds the copies it wants with
// table_at, so a pair it does not name holds none.
CardImageBuilder card_with_entries(const std::vector<KDX_FatData>& entries = kEntries) {
    CardImageBuilder b(kSectors, true);
    for (const auto& e : entries) b.entry(e);
    return b;
}

// The image has to be in flash before detected runs, because detection is what reads the mapping
// table and the FAT. A test that needs the card afterwards does these steps itself instead.
TForm_MAIN& detect(DeviceFixture& f, const test::CardBlocks& blocks) {
    auto& card = f.card("COM1", 5);
    test::load_card_image(card.cartridge().flash(), blocks);
    return f.detected("COM1");
}

TEST(MappingRead, TheLowestValidCopyWinsAndACopyWithAWrongSumIsSkipped) {
    DeviceFixture f;
    auto b = card_with_entries();
    // The lowest pair is spoiled and two sound copies lie above it, so the result tells apart
    // taking the lowest valid pair, the lowest pair and the highest one.
    b.table_at(7992, 7993, CopySpoil::Sum).table_at(7994, 7995).table_at(7998, 7999);
    auto& form = detect(f, b.build());
    ASSERT_TRUE(form.Device_Connected);
    EXPECT_EQ(form.MapSector_A, 7994);
    EXPECT_EQ(form.MapSector_B, 7995);
    // The log gives the pairs in hexadecimal: 1F38 is 7992, 1F3A is 7994 and 1F3C is 7996.
    EXPECT_TRUE(f.memo1_has("READ MAPPING TABLE!1F38,1F39"));
    EXPECT_TRUE(f.memo1_has("READ MAPPING TABLE!1F3A,1F3B"));
    EXPECT_FALSE(f.memo1_has("READ MAPPING TABLE!1F3C,1F3D")) << "the attempts end at a valid copy";
    EXPECT_TRUE(f.memo1_has("MAPPING TABLE EXIST"));
    EXPECT_TRUE(form.FatLoaded);
    EXPECT_EQ(form.Mapping_Table, b.table());
    EXPECT_EQ(form.FatData_OUT.first(3), kEntries) << "the FAT is read through the table";
    // 4 sectors of the first entry plus 3 of the shared range make 7; counting the shared range
    // twice would give 10.
    EXPECT_EQ(std::count(form.Sector_Used.begin(), form.Sector_Used.end(), 1), 7)
        << "sectors 0..3 and 10..12";
}

TEST(MappingRead, CopiesThatFailTheirTestAreSkipped) {
    struct Case {
        CopySpoil spoil;
        const char* why;
    };
    constexpr Case cases[] = {
        {CopySpoil::Marker, "no marker"},
        {CopySpoil::EntryZeroUnmapped, "entry 0 unmapped, though with the right sum"},
        {CopySpoil::Sum, "a wrong sum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceFixture f;
        auto b = card_with_entries();
        // The spoiled copy is at the lowest pair and 7994 holds no copy, so the read has to pass
        // two pairs before it reaches 7996.
        b.table_at(7992, 7993, c.spoil).table_at(7996, 7997);
        auto& form = detect(f, b.build());
        EXPECT_EQ(form.MapSector_A, 7996);
        EXPECT_EQ(form.Mapping_Table, b.table());
    }
}

TEST(MappingRead, AllCopiesInvalidLeaveTheHighestPairAndAFreshTableWrittenThere) {
    DeviceFixture f;
    auto b = card_with_entries();
    // Each pair holds a copy, and none is valid, so the search runs through to the last pair and
    // stays there.
    b.table_at(7992, 7993, CopySpoil::Sum)
        .table_at(7994, 7995, CopySpoil::Marker)
        .table_at(7996, 7997, CopySpoil::EntryZeroUnmapped)
        .table_at(7998, 7999, CopySpoil::Sum);
    auto& card = f.card("COM1", 5);
    test::load_card_image(card.cartridge().flash(), b.build());
    auto& form = f.detected("COM1");
    ASSERT_TRUE(form.Device_Connected);
    EXPECT_EQ(form.MapSector_A, 7998);
    EXPECT_EQ(form.MapSector_B, 7999);
    EXPECT_TRUE(f.memo1_has("MAPPING TABLE not exist"));
    // A fresh table maps nothing, so logical sector 1, where the FAT lies, reads as blank. The
    // missing FAT and the entry count of 0 below follow from that, not from damaged FAT data.
    EXPECT_EQ(form.Mapping_Table, catalogue::fresh_mapping_table());
    EXPECT_TRUE(f.memo1_has("Logical sector 0001 is not mapped: read as blank"));
    EXPECT_TRUE(f.memo1_has("Kadexa file allocation table not EXIST!!"));
    EXPECT_EQ(form.FatHeader_OUT.EntryCount, 0);

    // The write starts at the current pair, which the failed search left at 7998, so both halves
    // of the fresh table are expected there.
    ASSERT_TRUE(form.Function_Write_Mapping_Table());
    const auto fresh = test::mapping_copy(catalogue::fresh_mapping_table());
    EXPECT_EQ(card.cartridge().flash().read_block(7998), fresh.a);
    EXPECT_EQ(card.cartridge().flash().read_block(7999), fresh.b);
}

TEST(MappingRead, PruningDropsWhatNoEntryUsesAndARewriteTakesTheLowestFreeSector) {
    DeviceFixture f;
    // The table maps FORD (logical 5, 6 -> physical 4, 5), which the FAT no longer lists.
    std::vector<KDX_FatData> with_ford = kEntries;
    with_ford.push_back(fat_entry(2, "FORD", 5, 2, "US"));
    auto b = card_with_entries(with_ford);
    b.table_at(7992, 7993);
    test::CardBlocks blocks = b.build();
    const catalogue::MappingTable table = b.table();
    // These two checks pin the physical numbers the builder gives out, on which the literals 4 and
    // 7 further down rest. Without them a change in the builder would look like a fault in
    // pruning.
    ASSERT_EQ(table[5], 4);
    ASSERT_EQ(table[11], 7);
    // The FAT is logical sector 1, so its block is found through table[1]. Only the FAT is
    // replaced; the stored table still maps the dropped entry's sectors, which is what gives
    // pruning something to do.
    blocks[table[1]] = test::fat_sector(kEntries);
    auto& form = detect(f, blocks);
    ASSERT_EQ(form.FatHeader_OUT.EntryCount, 3);
    EXPECT_EQ(form.Mapping_Table[5], kUnmapped);
    EXPECT_EQ(form.Mapping_Table[6], kUnmapped);
    EXPECT_EQ(form.Sector_Used[4], 0);
    EXPECT_EQ(form.Mapping_Table[11], 7);

    // Logical 11 rewritten: the lowest free sector, 4, is taken; its old sector 7 is freed
    // once the new table is on the card.
    Stream data(65536, 0x11);
    form.Load_Image = data;
    form.Sector_Table[11] = SectorRecord{1, 1, 0, 0, 0};
    ASSERT_TRUE(form.Function_ProgramSector(11, false, false));
    // Physical 0 to 3 belong to the first entry, and pruning has just freed 4, so 4 is the lowest
    // free sector.
    EXPECT_EQ(form.Mapping_Table[11], 4);
    // The old sector must stay marked here, since the table stored on the card still maps logical
    // 11 to 7 until the write below succeeds.
    EXPECT_EQ(form.Sector_Used[7], 1);
    EXPECT_EQ(form.Sector_Used[4], 1);
    // The read goes through the changed mapping, so matching data shows that the bytes were
    // programmed to the sector the table now names.
    ASSERT_TRUE(form.Function_ReadSector(11, false));
    EXPECT_EQ(form.Bulk_Stream, data);
    ASSERT_TRUE(form.Function_Write_Mapping_Table());
    EXPECT_EQ(form.Sector_Used[7], 0);
}

TEST(MappingWrite, AFailedWriteOfTheHighestPairLeavesALowerCopyThatTheNextReadFinds) {
    DeviceFixture f;
    auto b = card_with_entries();
    b.table_at(7998, 7999);
    auto& card = f.card("COM1", 5);
    test::load_card_image(card.cartridge().flash(), b.build());
    auto& form = f.detected("COM1");
    ASSERT_EQ(form.MapSector_A, 7998);
    ASSERT_EQ(form.FatHeader_OUT.EntryCount, 3);

    // The verification of the highest pair reads back a flipped byte.
    sim::Faults spoil;
    spoil.corrupt_block = 1;
    // Armed only after detection, so that the fault hits the table write and not the reads that
    // set up the form.
    card.cartridge().arm_faults(spoil);
    // The call still succeeds: the failed check at 7998 makes it step down one pair, and the copy
    // at 7996 verifies.
    ASSERT_TRUE(form.Function_Write_Mapping_Table());
    EXPECT_EQ(form.MapSector_A, 7996);
    EXPECT_EQ(form.MapSector_B, 7997);
    EXPECT_EQ(card.cartridge().flash().read_block(7996), test::mapping_copy(b.table()).a);

    // A new read searches from the lowest pair upward. Nothing is stored at 7992 or 7994, so it
    // finds 7996 before it would come to 7998.
    ASSERT_TRUE(form.Function_Read_MAPPING_TABLE());
    EXPECT_EQ(form.MapSector_A, 7996);
    EXPECT_EQ(form.Mapping_Table, b.table());
}

TEST(MappingWrite, NoPairThatVerifiesEndsWithFalseAtTheLowestPair) {
    DeviceFixture f;
    auto b = card_with_entries();
    b.table_at(7998, 7999);
    auto& card = f.card("COM1", 5);
    test::load_card_image(card.cartridge().flash(), b.build());
    auto& form = f.detected("COM1");
    card.cartridge().arm_faults(test::unplug_after(1));
    EXPECT_FALSE(form.Function_Write_Mapping_Table());
    // Each failure moves down one pair, from 7998 by way of 7996 and 7994 to 7992. The current
    // pair stays at the last one tried.
    EXPECT_EQ(form.MapSector_A, 7992);
    EXPECT_EQ(form.MapSector_B, 7993);
}

TEST(MappingVerify, ComparesTheCurrentPairWithTheImage) {
    DeviceFixture f;
    auto b = card_with_entries();
    b.table_at(7998, 7999);
    auto& form = detect(f, b.build());
    // The comparison is between this image in memory and the pair that detection made current,
    // 7998 and 7999, so the image has to be encoded first.
    form.Mapping_Image = catalogue::encode_mapping_table(b.table());
    EXPECT_TRUE(form.Function_KDX5_verify_mapping_table());
    // Byte 70000 lies 4464 bytes into the second sector, and one flipped bit there must be
    // noticed; a comparison of the first sector alone would still pass.
    form.Mapping_Image[70000] ^= 1;
    EXPECT_FALSE(form.Function_KDX5_verify_mapping_table());
    form.Mapping_Image.resize(1000);
    EXPECT_FALSE(form.Function_KDX5_verify_mapping_table()) << "a short image never matches";
}

TEST(FatRefresh, PackingOnAMappedCardMovesTheGroupsToTheTop) {
    DeviceFixture f;
    auto b = card_with_entries();
    b.table_at(7992, 7993);
    auto& form = detect(f, b.build());
    // Saved before the refresh, which rewrites the table. Packing moves no data: the same physical
    // sector is afterwards reached through logical 7965 instead of 10.
    const std::uint16_t bmw0 = form.Mapping_Table[10];
    Stream image;
    form.Function_FATRefresh(image, true);
    EXPECT_EQ(form.FatData_OUT[1].Start, 0u) << "the system software never moves";
    // The topmost group ends at the last logical sector: 7968 - 3 = 7965. FatData_OUT counts from
    // 1 here, so indexes 2 and 3 are the pair that shares a Start.
    EXPECT_EQ(form.FatData_OUT[2].Start, kSectors - 3);
    EXPECT_EQ(form.FatData_OUT[3].Start, kSectors - 3) << "a shared Start moves once";
    EXPECT_EQ(form.Mapping_Table[kSectors - 3], bmw0);
    EXPECT_EQ(form.Mapping_Table[10], kUnmapped);
    // The FAT is the second sector of the image, hence the offset of 65536. These entries count
    // from 0, so entries[1] is the same entry as FatData_OUT[2].
    const auto read = catalogue::read_fat_sector(std::span(image).subspan(65536), kSectors);
    EXPECT_EQ(read.entries[1].Start, kSectors - 3);

    Stream unpacked;
    // A second fixture is loaded from the same image, because the first form has already been
    // packed.
    DeviceFixture g;
    auto& other = detect(g, b.build());
    other.Function_FATRefresh(unpacked, false);
    EXPECT_EQ(other.FatData_OUT[2].Start, 10u) << "without pack nothing moves";
}

}  // namespace
}  // namespace kadexa
