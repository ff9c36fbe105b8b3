// The mapping table: its stored form, the validity rule, the choice among copies, the
// physical sectors in use, pruning after a FAT read and packing of the logical space.
#include <gtest/gtest.h>

#include "core/catalogue/logical_packing.h"
#include "core/catalogue/mapping_table_format.h"
#include "core/catalogue/mapping_usage.h"
#include "support/card_image_builder.h"

namespace kadexa::catalogue {
namespace {

using test::CopySpoil;
using test::fat_entry;
using test::mapping_copy;
using test::mapping_table;

TEST(MappingTableFormat, StoredBigEndianWithMarkerAndSum) {
    // 0x0102 has two different bytes, so a swapped byte order is seen. Entry 32768 sits at byte 2
    // * 32768 = 65536, the first byte of the second sector.
    const MappingTable t = mapping_table({{0, 0x0102}, {1, 3}, {32768, 0xA0B0}});
    const auto image = encode_mapping_table(t);
    ASSERT_EQ(image.size(), 131072u);
    EXPECT_EQ(image[0], 0x01);
    EXPECT_EQ(image[1], 0x02);
    EXPECT_EQ(image[65536], 0xA0) << "entry 32768 opens the second sector";
    EXPECT_EQ(image[65537], 0xB0);
    // The marker begins at byte 0xFFE0 of the second sector, that is at table entry 0xFFF0, and
    // its eight bytes take the place of four entries.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[65536 + 0xFFE0]), 8), "KORVELIN");
    EXPECT_EQ(image[65536 + 0xFFE8], 0xEA) << "reserved entries hold the unmapped value";
    const std::uint16_t sum = mapping_sum(t);
    // The sum is stored in the last entry, high byte first like the others: bytes 131070 and
    // 131071 of the image.
    EXPECT_EQ(image[131070], sum >> 8);
    EXPECT_EQ(image[131071], sum & 0xFF);

    const auto copy = mapping_copy(t);
    EXPECT_TRUE(has_marker(copy.b));
    const auto back = decode_mapping_table(copy.a, copy.b);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, t);
    EXPECT_TRUE(mapping_table_valid(*back));
}

TEST(MappingTableFormat, TheSumWrapsAround) {
    // All other entries are 0, so the sum comes from the values set below alone.
    MappingTable t(kMappingEntries, 0);
    t[0] = 0xFFFF;
    t[1] = 0x0003;
    t[kSumEntry] = 0x7777;  // not part of its own sum
    // 0xFFFF + 0x0003 is 0x10002, of which the low 16 bits remain. Had the sum entry been
    // included, the result would be 0x7779.
    EXPECT_EQ(mapping_sum(t), 0x0002);
}

TEST(MappingTableFormat, ValidityRule) {
    const MappingTable good = mapping_table({{0, 5}});
    struct Case {
        const char* why;
        CopySpoil spoil;
        bool valid;
    };
    constexpr Case cases[] = {
        {"a sound copy", CopySpoil::None, true},
        {"a wrong sum", CopySpoil::Sum, false},
        {"a wrong marker", CopySpoil::Marker, false},
        {"entry 0 unmapped, even with a correct sum", CopySpoil::EntryZeroUnmapped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto copy = mapping_copy(good, c.spoil);
        // Decoding succeeds for the spoiled copies too, since it refuses only sectors that are too
        // short. Whether the content can be used is decided separately by mapping_table_valid, and
        // callers need both tests.
        const auto t = decode_mapping_table(copy.a, copy.b);
        ASSERT_TRUE(t);
        EXPECT_EQ(mapping_table_valid(*t), c.valid);
    }
    // Its entry 0 is unmapped, which alone makes a table invalid. A fresh table on the card is
    // therefore not accepted as a copy by a later read.
    EXPECT_FALSE(mapping_table_valid(fresh_mapping_table())) << "a fresh table maps nothing";
    const auto copy = mapping_copy(good);
    EXPECT_FALSE(decode_mapping_table(copy.a, {}).has_value()) << "one sector delivered nothing";
    EXPECT_FALSE(decode_mapping_table(std::span(copy.a).first(100), copy.b).has_value());
    // The marker takes up bytes 0xFFE0 to 0xFFE7, so a span of 0xFFE7 bytes lacks just its last
    // one.
    EXPECT_FALSE(has_marker(std::span(copy.b).first(0xFFE7)));
}

TEST(MappingTableFormat, PlainImagesMapTheFirst128SectorsToThemselves) {
    // The given table is all zeros and the second argument asks for a plain image, so any nonzero
    // value among the first entries was put there by the encoder.
    const auto image = encode_mapping_table(MappingTable(kMappingEntries, 0), true);
    const auto t =
        decode_mapping_table(std::span(image).first(65536), std::span(image).subspan(65536));
    ASSERT_TRUE(t);
    EXPECT_EQ((*t)[0], 0);
    // 127 is the last entry of the fixed range and 128 the first one outside it, so the two checks
    // pin the boundary from both sides.
    EXPECT_EQ((*t)[127], 127);
    EXPECT_EQ((*t)[128], 0) << "the rest as given";
    EXPECT_TRUE(has_marker(std::span(image).subspan(65536)));
    // The stored sum has to cover the 128 replaced entries; one taken over the table as it was
    // passed in would make the image invalid.
    EXPECT_EQ((*t)[kSumEntry], mapping_sum(*t));
}

TEST(MappingCopyChoice, TheLowestValidCopyWins) {
    // The tables differ in entry 0, 10 against 20, so that one value tells which copy was chosen.
    const MappingTable a = mapping_table({{0, 10}, {1, 11}});
    const MappingTable b = mapping_table({{0, 20}, {1, 21}});
    using Reads = std::vector<MappingCopyRead>;
    struct Case {
        const char* why;
        Reads pairs;
        bool found;
        // An index into pairs, not a sector number. When no copy is valid it is the last index: 3
        // for four pairs, 0 for a single one.
        std::size_t pair;
        std::uint16_t entry0;
    };
    const Case cases[] = {
        {"the lowest pair is sound",
         {mapping_copy(a), mapping_copy(b), mapping_copy(b)},
         true,
         0,
         10},
        {"a wrong sum at the lowest pair is skipped",
         {mapping_copy(a, CopySpoil::Sum), mapping_copy(b), mapping_copy(a)},
         true,
         1,
         20},
        {"an unread sector is skipped", {{{}, mapping_copy(a).b}, mapping_copy(b)}, true, 1, 20},
        {"all four invalid: the highest pair and a fresh table",
         {mapping_copy(a, CopySpoil::Sum),
          mapping_copy(a, CopySpoil::Marker),
          mapping_copy(a, CopySpoil::EntryZeroUnmapped),
          {}},
         false,
         3,
         kUnmapped},
        {"generation IV: one pair, invalid",
         {mapping_copy(a, CopySpoil::Marker)},
         false,
         0,
         kUnmapped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const MappingChoice choice = choose_mapping_copy(c.pairs);
        EXPECT_EQ(choice.found, c.found);
        EXPECT_EQ(choice.pair, c.pair);
        ASSERT_EQ(choice.table.size(), kMappingEntries);
        EXPECT_EQ(choice.table[0], c.entry0);
        // Nothing of a rejected copy may leak into the result, so the whole table is compared with
        // a fresh one, not just entry 0.
        if (!c.found) {
            EXPECT_EQ(choice.table, fresh_mapping_table());
        }
    }
}

TEST(MappingUsage, SectorUseAndSectorsPastTheCard) {
    // On a card of 100 sectors logical 99 is the last that counts and 100 the first that does not.
    // Logical 5 is on the card itself but points to physical 0xF000, far past it.
    const MappingTable t = mapping_table({{0, 4}, {1, 2}, {5, 0xF000}, {99, 7}, {100, 8}});
    const SectorUse used = sector_use_from_table(t, 100);
    // The result covers every possible 16-bit sector number whatever the card's size, so it can be
    // indexed with a value straight from the table.
    ASSERT_EQ(used.size(), kMappingEntries);
    EXPECT_EQ(used[4], 1);
    EXPECT_EQ(used[2], 1);
    EXPECT_EQ(used[7], 1);
    EXPECT_EQ(used[8], 0) << "logical 100 is past a 100-sector card";
    EXPECT_EQ(used[0xF000], 0) << "a physical sector past the card is not taken";
    EXPECT_EQ(used[kUnmapped], 0);
    const auto findings = mapping_findings(t, 100);
    // Only logical 5 is reported. Logical 100 lies outside the card and is not examined, and
    // unmapped entries are no findings.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0], (MappingFinding{5, 0xF000}));
    EXPECT_EQ(mapping_finding_text(findings[0]),
              "MAPPING TABLE! logical 0005 -> physical F000 is past the card");
}

TEST(MappingUsage, PruningKeepsOnlyWhatTheCatalogueUses) {
    const MappingTable t =
        mapping_table({{0, 30}, {1, 31}, {2, 32}, {3, 40}, {4, 41}, {5, 50}, {6, 0xF000}});
    const std::vector<KDX_FatData> entries{fat_entry(2, "SYSTEM", 0, 3), fat_entry(0, "free", 5, 1),
                                           fat_entry(2, "BMW", 3, 2), fat_entry(2, "BAD", 6, 1)};
    // The used entries cover logical 0 to 4. Logical 5 is named only by an entry of kind 0, which
    // does not count, and logical 6 is named by a used entry but leads to a physical sector past
    // the card of 64.
    const PrunedMapping p = prune_mapping_table(t, entries, 64);
    for (std::uint16_t n : {0, 1, 2, 3, 4}) EXPECT_EQ(p.table[n], t[n]) << n;
    EXPECT_EQ(p.table[5], kUnmapped) << "only a free slot used it";
    EXPECT_EQ(p.table[6], kUnmapped) << "past the card";
    EXPECT_EQ(p.used[30], 1);
    EXPECT_EQ(p.used[41], 1);
    EXPECT_EQ(p.used[50], 0);

    // With no entries nothing justifies a mapping, so logical 0 to 6 all lose theirs.
    const PrunedMapping empty = prune_mapping_table(t, {}, 64);
    for (std::uint16_t n = 0; n <= 64; ++n) EXPECT_EQ(empty.table[n], kUnmapped) << n;
    // The marker lies in the table's upper entries; pruning must leave it alone, or the table
    // could not be recognised as valid when stored again.
    EXPECT_EQ(empty.table[kMarkerEntry], t[kMarkerEntry]) << "entries past the card stay";
}

TEST(MappingUsage, PruningWrapsSixteenBitRanges) {
    const MappingTable t = mapping_table({{0xFFFE, 9}, {0, 10}});
    const std::vector<KDX_FatData> entries{fat_entry(2, "WRAP", 0xFFFE, 3)};
    // Three sectors from 0xFFFE are 0xFFFE, 0xFFFF and then 0, so physical 10 is kept through
    // logical 0. A range that stopped at 0xFFFF would drop it.
    const PrunedMapping p = prune_mapping_table(t, entries, 64);
    EXPECT_EQ(p.used[9], 1);
    EXPECT_EQ(p.used[10], 1);
    EXPECT_EQ(p.table[0], 10);
}

// A table mapping logical s of each entry to physical 100 + s, so moves can be followed.
MappingTable identity_plus_100(const std::vector<KDX_FatData>& entries) {
    // Starting from a fresh table leaves every logical sector outside the entries unmapped.
    // Entries that share a Start write the same values twice, so groups need no special handling
    // here.
    MappingTable t = fresh_mapping_table();
    for (const KDX_FatData& e : entries) {
        for (std::uint32_t k = 0; k < e.Sectors; ++k) {
            t[e.Start + k] = static_cast<std::uint16_t>(100 + e.Start + k);
        }
    }
    return t;
}

TEST(LogicalPacking, GroupsMoveToTheTopAndSharedStartsMoveOnce) {
    // Card of 64 logical sectors: system 0..3, a pair sharing Start 10 (3 sectors), one at 20.
    const std::vector<KDX_FatData> entries{fat_entry(2, "SYSTEM", 0, 4), fat_entry(2, "A", 10, 3),
                                           fat_entry(2, "A2", 10, 3), fat_entry(2, "B", 20, 5)};
    const MappingTable t = identity_plus_100(entries);
    // Packing works from the top down: the entry at 20 has 5 sectors and goes to 64 - 5 = 59, then
    // the pair with 3 sectors goes to 59 - 3 = 56.
    const PackedSpace p = pack_logical_space(entries, t, 64);
    EXPECT_EQ(p.entries[0].Start, 0u) << "entry 1 never moves";
    EXPECT_EQ(p.entries[3].Start, 59u) << "the topmost ends at the last logical sector";
    EXPECT_EQ(p.entries[1].Start, 56u);
    EXPECT_EQ(p.entries[2].Start, 56u) << "both of the pair get the same new Start";
    // The physical numbers travel with the logical sectors: logical 20 pointed to physical 120, so
    // logical 59 must point there now.
    for (std::uint32_t k = 0; k < 5; ++k) EXPECT_EQ(p.table[59 + k], 120 + k);
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(p.table[56 + k], 110 + k) << "moved once";
    // The vacated logical sectors have to be unmapped, or one physical sector would be reachable
    // through two logical ones.
    for (std::uint32_t s : {10u, 11u, 12u, 20u, 24u}) EXPECT_EQ(p.table[s], kUnmapped) << s;
    for (std::uint32_t s = 0; s < 4; ++s) EXPECT_EQ(p.table[s], 100 + s);
}

TEST(LogicalPacking, EntryOneNeverMoves) {
    struct Case {
        const char* why;
        std::vector<KDX_FatData> entries;
        std::vector<std::uint32_t> starts;
    };
    // In the adjacent case the upper group goes to 64 - 2 = 62 and the lower one to 60. A group of
    // 24 at 40 already ends at 63 and stays. One of 200 sectors cannot fit on a card of 64, so it
    // keeps its Start.
    const Case cases[] = {
        {"only the system software", {fat_entry(2, "SYSTEM", 0, 4)}, {0}},
        {"a gap right above the system software, the rest already packed",
         {fat_entry(2, "SYSTEM", 0, 4), fat_entry(2, "A", 40, 24)},
         {0, 40}},
        {"an entry sharing the system's Start stays with it",
         {fat_entry(2, "SYSTEM", 0, 4), fat_entry(2, "SYS2", 0, 4), fat_entry(2, "A", 10, 2)},
         {0, 0, 62}},
        {"adjacent groups close up behind the topmost",
         {fat_entry(2, "SYSTEM", 0, 4), fat_entry(2, "A", 4, 2), fat_entry(2, "B", 6, 2)},
         {0, 60, 62}},
        {"a group too large to move stays",
         {fat_entry(2, "SYSTEM", 0, 4), fat_entry(2, "A", 4, 200)},
         {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const MappingTable t = identity_plus_100(c.entries);
        const PackedSpace p = pack_logical_space(c.entries, t, 64);
        ASSERT_EQ(p.entries.size(), c.starts.size());
        for (std::size_t i = 0; i < c.starts.size(); ++i)
            EXPECT_EQ(p.entries[i].Start, c.starts[i]) << i;
        // The first entry has 4 sectors in every case, so this one loop can check that its mapping
        // is untouched.
        for (std::uint32_t s = 0; s < 4; ++s) EXPECT_EQ(p.table[s], 100 + s);
    }
}

TEST(LogicalPacking, AGroupIsSizedByItsLargestEntry) {
    // The pair at Start 10 has 3 and 1 sectors; moving it must not land on B.
    const std::vector<KDX_FatData> entries{fat_entry(2, "SYSTEM", 0, 4), fat_entry(2, "A", 10, 3),
                                           fat_entry(2, "A2", 10, 1), fat_entry(2, "B", 20, 4)};
    // B goes to 64 - 4 = 60 and the pair, sized by its 3 sectors, to 57. Sized by the 1-sector
    // entry it would start at 59, and its other two sectors would overwrite 60 and 61.
    const PackedSpace p = pack_logical_space(entries, identity_plus_100(entries), 64);
    EXPECT_EQ(p.entries[3].Start, 60u);
    EXPECT_EQ(p.entries[1].Start, 57u);
    EXPECT_EQ(p.table[60], 120);
    // Logical 59 is the last sector of the moved pair and held physical 112 at logical 12, right
    // below the first sector of B.
    EXPECT_EQ(p.table[59], 112);
}

}  // namespace
}  // namespace kadexa::catalogue
