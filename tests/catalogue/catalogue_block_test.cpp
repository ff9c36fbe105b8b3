// The 212-byte entry layout and the catalogue block: the jump to byte 32768, limits, faults.
#include "core/catalogue/catalogue_block.h"

#include <gtest/gtest.h>

#include "core/catalogue/fat_record.h"
#include "support/bn_builder.h"

namespace kadexa::files {
namespace {

// Checks the entry layout at single byte positions, and the block reader with round trips and with
// blocks it must refuse. numbered derives its values from i, so an entry read from the wrong place
// would not compare equal; Attribute and the last Info byte keep eight bits, as for entry 100,
// where i * 3 = 300 is stored as 44. Blocks come from such entries or, for the header test, from
// write_catalogue_block, and read_catalogue_block returns header and entries or a fault.
KDX_FatData numbered(std::size_t i) {
    KDX_FatData e = test::entry(2, ("N" + std::to_string(i)).c_str(), static_cast<std::uint32_t>(i),
                                static_cast<std::uint32_t>(i % 7 + 1));
    e.Attribute = static_cast<std::uint8_t>(i);
    e.Version = catalogue::make_fat_text("V1.00");
    e.VersionExt = catalogue::make_fat_text("ABCDEFGHIJKLMNOPQRSTUVWXYZ");  // all 26 used
    e.Info[0] = 0x01;
    e.Info[127] = static_cast<std::uint8_t>(i * 3);
    return e;
}

TEST(FatRecord, EntryLayoutRoundTripsAndKeepsSixteenBitNumbers) {
    KDX_FatData e = numbered(5);
    e.Start = 0x12345;  // stored as its low 16 bits
    e.Sectors = 0x10002;
    std::array<std::uint8_t, kFatEntrySize> bytes{};
    catalogue::encode_fat_entry(e, bytes);
    EXPECT_EQ(bytes[0], 2);
    // Numbers are stored high byte first: 0x12345 loses its top digit and leaves 0x23 and 0x45.
    EXPECT_EQ(bytes[80], 0x23);
    EXPECT_EQ(bytes[81], 0x45);
    EXPECT_EQ(bytes[83], 0x02);
    EXPECT_EQ(bytes[84], 0x01);  // Info byte 0
    EXPECT_EQ(bytes[211], 15);   // Info byte 127
    const KDX_FatData back = catalogue::decode_fat_entry(bytes);
    EXPECT_EQ(back.Start, 0x2345u);
    EXPECT_EQ(back.Sectors, 2u);
    // The text fills its field with no NUL, so reading has to stop at the field's width.
    EXPECT_EQ(catalogue::fat_text(back.VersionExt), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(back.Info, e.Info);
}

TEST(CatalogueBlock, EntriesFrom152OnStartAtByte32768) {
    EXPECT_EQ(catalogue::fat_entry_offset(1), 108u);
    // Entry 151 ends at byte 32120. Three more would fit below 32768, yet the layout jumps after
    // this one, so the offset is not a single multiplication.
    EXPECT_EQ(catalogue::fat_entry_offset(151), 108u + 150 * 212);
    EXPECT_EQ(catalogue::fat_entry_offset(152), 32768u);
    std::vector<KDX_FatData> entries;
    for (std::size_t i = 1; i <= 256; ++i) entries.push_back(numbered(i));
    const auto block = test::catalogue_block(entries);
    EXPECT_EQ(block[32768 + 2], 'N');  // Name of entry 152: "N152"
    EXPECT_EQ(block[32768 + 5], '2');
    const auto r = read_catalogue_block(block);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->entries, entries);
    EXPECT_EQ(r->header.EntryCount, 256);
}

TEST(CatalogueBlock, RejectsBadBlocks) {
    std::vector<KDX_FatData> three{numbered(1), numbered(2), numbered(3)};
    auto good = test::catalogue_block(three);
    struct Case {
        const char* why;
        std::vector<std::uint8_t> block;
        std::size_t max_entries;
    };
    // Changes one byte in a copy, so good stays intact for the other cases and for the exact fit
    // at the end.
    auto with = [&](std::size_t at, std::uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    // The header is 108 bytes long, and byte 107 is the low byte of its count. Entry 152 would
    // start at 32768, just where the last block ends.
    const Case cases[] = {
        {"no signature", with(0, 0x00), 256},
        {"half a signature", with(1, 0xAA), 256},
        {"shorter than the header", std::vector(good.begin(), good.begin() + 107), 256},
        {"ends inside the third entry", std::vector(good.begin(), good.begin() + 108 + 3 * 212 - 1),
         256},
        {"more entries than allowed", good, 2},
        {"declares 152 entries in a block of 32768 bytes",
         [&] {
             auto b = with(107, 152);
             b.resize(32768);
             return b;
         }(),
         256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto r = read_catalogue_block(c.block, c.max_entries);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.fault(), fault::kCatalogue);
    }
    // 108 + 3 * 212 = 744 bytes are the least that three entries need; the case with 743 is
    // refused.
    const auto exact =
        read_catalogue_block(std::vector(good.begin(), good.begin() + 108 + 3 * 212));
    EXPECT_TRUE(exact.ok());
}

TEST(CatalogueBlock, BothSignaturesReadAndTheHeaderIsKept) {
    for (const std::uint16_t sig : {std::uint16_t{0x55AA}, std::uint16_t{0xA11E}}) {
        KDX_FatHeader h;
        h.Signature = sig;
        h.FormatWord = 512;
        h.SectorTotal = 2048;
        h.Reserved[0] = 7;
        // With no entries the comparison rests on the header alone, whose fields must come back
        // unchanged under either signature.
        const auto r = read_catalogue_block(write_catalogue_block(h, {}));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->header, h);
        EXPECT_TRUE(r->entries.empty());
    }
}

}  // namespace
}  // namespace kadexa::files
