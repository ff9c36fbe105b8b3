// Programming runs on a mapped card: the FAT sector never overwrites the one the card's table
// points at, and a failed run leaves the window's table and catalogue as the card has them.
#include <gtest/gtest.h>

#include "core/catalogue/mapping_table_format.h"
#include "ui/install_fixture.h"

namespace kadexa {
namespace {

using test::Bytes;
using test::CardImageBuilder;
using test::fat_entry;
using test::InstallFixture;

// Physical places of the mapping table's two halves. Both numbers lie above the 7968 handed to the
// builder, clear of the low sectors that hold OBDII and FORD.
constexpr std::uint16_t kTableA = 7998, kTableB = 7999;

// OBDII takes logical sectors 0 and 1 and FORD 2 to 4, so logical 1, the catalogue sector, lies
// inside OBDII's range. The lambda ignores the sector count it is offered and builds with a fixed
// one.
TForm_MAIN& detect_card_with_ford(InstallFixture& f) {
    return f.detect(5,
                    [](std::uint32_t) {
                        return CardImageBuilder(7968, true)
                            .entry(fat_entry(2, "OBDII", 0, 2))
                            .entry(fat_entry(2, "FORD", 2, 3))
                            .table_at(kTableA, kTableB)
                            .build();
                    },
                    {.Edition = 1});
}

// Decodes the table straight from the simulated flash, not through the form, so it can be compared
// with what the window believes. A pair that does not decode gives a default table, which the size
// check in the failure test catches before its entries are indexed.
catalogue::MappingTable card_table(InstallFixture& f) {
    sim::SparseStore& flash = f.sim->cartridge().flash();
    const auto t =
        catalogue::decode_mapping_table(flash.read_block(kTableA), flash.read_block(kTableB));
    return t ? *t : catalogue::MappingTable{};
}

TEST(MappedRunSafety, TheFatSectorMovesAndItsOldPlaceIsFreedOnlyWithTheNewTable) {
    InstallFixture f;
    TForm_MAIN& form = detect_card_with_ford(f);
    // Taken before the run, because programming logical sector 1 changes its entry in
    // Mapping_Table.
    const std::uint16_t old_place = form.Mapping_Table[1];
    const Bytes old_fat = f.sim->cartridge().flash().read_block(old_place);
    form.Card_Image.assign(2 * 65536, 0x11);
    // The two zeros are the check pair of the 0x11 fill: an even number of equal bytes XORs to 0,
    // and the sum 65536 * 0x11 = 0x110000 has its low 16 bits clear.
    form.Sector_Table[1] = SectorRecord{1, 1, 0, 0, 1};

    // Called on its own, without a whole run, so that the state between the sector write and the
    // table write can be looked at.
    ASSERT_TRUE(form.Function_ProgramSector(1, false, true));
    EXPECT_NE(form.Mapping_Table[1], old_place) << "the lowest free sector is its own old one";
    EXPECT_EQ(form.Sector_Used[old_place], 1) << "the card's table still points there";
    EXPECT_EQ(f.sim->cartridge().flash().read_block(old_place), old_fat);
    EXPECT_EQ(f.sim->cartridge().flash().read_block(form.Mapping_Table[1]), Bytes(65536, 0x11));

    ASSERT_TRUE(form.Function_Write_Mapping_Table());
    EXPECT_EQ(form.Sector_Used[old_place], 0) << "free once the new table is on the card";
    EXPECT_EQ(card_table(f)[1], form.Mapping_Table[1]);
}

TEST(MappedRunSafety, AFailedRunLeavesTheCardsTableInTheWindowAndARetryWritesItAll) {
    InstallFixture f;
    TForm_MAIN& form = detect_card_with_ford(f);
    const auto fiat = f.load({{"FIAT", 2}}).front();
    form.Button_InstallClick();
    ASSERT_EQ(f.out_names(), (std::vector<std::string>{"OBDII", "FORD", "FIAT"}));
    // Kept for the comparison after the failed run, which must not move the queued entry.
    const std::uint32_t fiat_start = form.FatData_OUT[3].Start;

    // The FAT sector's program header never reaches the card, on every try.
    bool cut = true;
    // The hook reads cut by reference, so clearing the flag later lets the retry through without
    // changing the relay.
    f.relay->swallow = [&](const Bytes& w) { return cut && w.size() == 9 && w[0] == 0xA7; };
    ASSERT_FALSE(form.Function_Auto());
    // The card is still there, so the failure comes from the lost header and the checks below can
    // compare both sides.
    ASSERT_TRUE(f.sim->cartridge().connected());

    const catalogue::MappingTable on_card = card_table(f);
    ASSERT_EQ(on_card.size(), catalogue::kMappingEntries);
    // Both halves matter for the retry: the entries must match the card, and each physical sector
    // the card points at must count as used, or a later search for a free sector could overwrite
    // live data.
    for (std::uint32_t n = 0; n < form.Device_SectorCount; ++n) {
        EXPECT_EQ(form.Mapping_Table[n], on_card[n]) << "logical " << n;
        if (on_card[n] != kUnmapped) {
            EXPECT_EQ(form.Sector_Used[on_card[n]], 1) << n;
        }
    }
    EXPECT_EQ(form.FatData_OUT[2].Start, 2u) << "FORD where the card's catalogue has it";
    EXPECT_EQ(form.FatData_OUT[3].Start, fiat_start) << "FIAT still queued where placed";

    cut = false;
    ASSERT_TRUE(form.Function_Auto());
    // The table is read first because the catalogue is found through its entry for logical sector
    // 1.
    form.Function_Read_MAPPING_TABLE();
    ASSERT_TRUE(form.Function_ReadFAT());
    ASSERT_EQ(form.FatHeader_CARD.EntryCount, 3);
    const KDX_FatData& ford = form.FatData_CARD[2];
    const KDX_FatData& fiat_entry = form.FatData_CARD[3];
    EXPECT_EQ(catalogue::fat_text(fiat_entry.Name), "FIAT");
    for (std::uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(f.sector(ford.Start + k), CardImageBuilder::pattern(2 + k)) << k;
    for (std::uint32_t k = 0; k < 2; ++k) EXPECT_EQ(f.sector(fiat_entry.Start + k), fiat[k]) << k;
}

}  // namespace
}  // namespace kadexa
