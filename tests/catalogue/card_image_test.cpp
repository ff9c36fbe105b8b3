// Card images made by the test builder read back through the catalogue modules the way the
// program reads a card: the mapping table from its pairs, then logical sector 1 through it.
#include <gtest/gtest.h>

#include "core/catalogue/fat_sector.h"
#include "core/catalogue/mapping_table_format.h"
#include "support/card_image_builder.h"

namespace kadexa::catalogue {
namespace {

using test::CardBlocks;
using test::CardImageBuilder;
using test::CopySpoil;
using test::fat_entry;

MappingCopyRead read_pair(const CardBlocks& card, std::uint16_t a, std::uint16_t b) {
    const auto get = [&](std::uint16_t s) {
        const auto it = card.find(s);
        return it == card.end() ? std::vector<std::uint8_t>(kMappingSectorBytes, 0xFF) : it->second;
    };
    return {get(a), get(b)};
}

const std::vector<KDX_FatData> kEntries{
    fat_entry(2, "SYSTEM", 0, 4), fat_entry(2, "BMW", 10, 3, "Europe\\BMW"),
    fat_entry(2, "MINI", 10, 3, "Europe\\BMW"), fat_entry(2, "FORD", 20, 2, "US")};

TEST(CardImage, AnUnmappedCardHoldsItsFatInSectorOne) {
    CardImageBuilder b(128);
    for (const auto& e : kEntries) b.entry(e);
    const CardBlocks card = b.build();
    ASSERT_TRUE(card.contains(1));
    const FatSectorRead r = read_fat_sector(card.at(1), 128);
    EXPECT_EQ(r.entries, kEntries);
    EXPECT_EQ(card.at(11), CardImageBuilder::pattern(11));
    EXPECT_FALSE(card.contains(13)) << "only the entries' sectors are written";
}

TEST(CardImage, AMappedCardIsReadThroughItsLowestValidCopy) {
    // Generation V with 8000 sectors: pairs from 7992/7993 up to 7998/7999. The lowest copy is
    // spoilt, so the one above it is found; a failed write of the highest pair left it spoilt.
    CardImageBuilder b(7990, true);
    for (const auto& e : kEntries) b.entry(e);
    b.table_at(7992, 7993, CopySpoil::Sum)
        .table_at(7994, 7995)
        .table_at(7998, 7999, CopySpoil::Marker);
    const CardBlocks card = b.build();
    std::vector<MappingCopyRead> pairs;
    for (std::uint16_t a = 7992; a <= 7998; a += 2) pairs.push_back(read_pair(card, a, a + 1));
    const MappingChoice choice = choose_mapping_copy(pairs);
    ASSERT_TRUE(choice.found);
    EXPECT_EQ(choice.pair, 1u);
    const std::uint16_t fat = choice.table[1];
    ASSERT_NE(fat, kUnmapped);
    EXPECT_EQ(read_fat_sector(card.at(fat), 7990).entries, kEntries);
    EXPECT_EQ(card.at(choice.table[21]), CardImageBuilder::pattern(21));
    EXPECT_EQ(choice.table[5], kUnmapped) << "a sector no entry uses stays unmapped";
    EXPECT_LT(choice.table[21], 20) << "the data take the lowest physical sectors";
}

}  // namespace
}  // namespace kadexa::catalogue
