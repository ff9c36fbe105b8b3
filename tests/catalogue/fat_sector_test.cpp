// The card's FAT sector: layout on both sides of the jump, signatures, the empty catalogue,
// the findings of bad cards and the log line of each entry.
#include "core/catalogue/fat_sector.h"

#include <gtest/gtest.h>

#include "support/card_image_builder.h"

namespace kadexa::catalogue {
namespace {

using test::fat_entry;
using test::fat_sector;
using test::FatSectorShape;

// Checks write_fat_sector and read_fat_sector on plain byte buffers, without a device: layout,
// signatures, limits, findings and the log line. Most tests take their entries from numbered(),
// write or build a sector, and read it back. Entry i starts at i * 2 and is 2 sectors long, so the
// entries lie back to back from sector 2 and cause no finding until a test moves one. The reader
// reports trouble through findings and still lists what it can, while a missing signature gives an
// empty catalogue and no finding. The last argument keeps only the low 8 bits of i, so entry 257
// gets 1.
std::vector<KDX_FatData> numbered(std::size_t n) {
    std::vector<KDX_FatData> out;
    for (std::size_t i = 1; i <= n; ++i) {
        out.push_back(fat_entry(2, "E" + std::to_string(i), static_cast<std::uint32_t>(i * 2), 2,
                                "Brand\\E" + std::to_string(i), "V1.00", "",
                                static_cast<std::uint8_t>(i)));
    }
    return out;
}

TEST(FatSector, Entry152IsReadAndWrittenAtByte32768) {
    const auto entries = numbered(160);
    const FatSectorImage image = write_fat_sector({}, entries);
    ASSERT_EQ(image.bytes.size(), 65536u);
    // The count is stored high byte first at 106 and 107; 160 fits in the low byte.
    EXPECT_EQ(image.bytes[106], 0);
    EXPECT_EQ(image.bytes[107], 160);
    EXPECT_EQ(image.bytes[108 + 2], 'E');  // entry 1 right after the count
    // Each entry takes 212 bytes, with Kind at offset 0 and the name's text from offset 2. Entry
    // 151 is thus found at 108 + 150 * 212 = 31908.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image.bytes[108 + 150 * 212 + 2]), 4),
              "E151");
    EXPECT_EQ(image.bytes[108 + 151 * 212], 0) << "the gap before byte 32768 stays zero";
    EXPECT_EQ(image.bytes[32768], 2);  // Kind of entry 152
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image.bytes[32768 + 2]), 4), "E152");

    // Entry 160 ends at 320 + 2 = 322, far below 4096, so the read must come back without
    // findings.
    const FatSectorRead r = read_fat_sector(image.bytes, 4096);
    ASSERT_TRUE(r.signature_found);
    EXPECT_EQ(r.entries, entries);
    EXPECT_TRUE(r.findings.empty());
}

TEST(FatSector, BothSignaturesAreReadAndA11EIsWritten) {
    struct Case {
        const char* why;
        std::uint8_t sig0, sig1;
        bool found;
    };
    constexpr Case cases[] = {
        {"the old signature", 0x55, 0xAA, true}, {"the current signature", 0xA1, 0x1E, true},
        {"no signature", 0x00, 0x00, false},     {"half of one", 0x55, 0x1E, false},
        {"reversed", 0xAA, 0x55, false},
    };
    const auto entries = numbered(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The sector claims 99 sectors on purpose. The header must take its total from the card's
        // size passed to the reader: 0x12345 cut to 16 bits is 0x2345.
        auto sector = fat_sector(entries, {.sig0 = c.sig0, .sig1 = c.sig1, .sector_total = 99});
        sector[6] = 0x77;  // a reserved byte
        const FatSectorRead r = read_fat_sector(sector, 0x12345);
        EXPECT_EQ(r.signature_found, c.found);
        EXPECT_EQ(r.entries.size(), c.found ? 3u : 0u) << "no signature: an empty catalogue";
        EXPECT_TRUE(r.findings.empty());
        // The header as Function_ReadFAT keeps it, whatever the sector said.
        EXPECT_EQ(r.header.Signature, 0xA11E);
        EXPECT_EQ(r.header.FormatWord, 512);
        EXPECT_EQ(r.header.SectorTotal, 0x2345) << "the low 16 bits of the card's count";
        EXPECT_EQ(r.header.EntryCount, static_cast<std::int32_t>(r.entries.size()));
        // Byte 6 of the sector comes back as Reserved[0], but only under a valid signature.
        // Without one nothing of the sector's header is kept and the byte reads 0.
        EXPECT_EQ(r.header.Reserved[0], c.found ? 0x77 : 0);

        // Writing back what was read gives the current signature and the format word 0x0200 in
        // every case, also from the empty catalogue of an unsigned sector.
        const FatSectorImage back = write_fat_sector(r.header, r.entries);
        EXPECT_EQ(back.bytes[0], 0xA1);
        EXPECT_EQ(back.bytes[1], 0x1E);
        EXPECT_EQ(back.bytes[2], 0x02);
        EXPECT_EQ(back.bytes[3], 0x00);
    }
}

TEST(FatSector, WriterForcesSignatureAndFormatWordAndSumsTheSector) {
    KDX_FatHeader h;
    // Wrong values are set on purpose: the writer must replace signature and format word, yet keep
    // SectorTotal, whose high byte 08 lands at offset 4.
    h.Signature = 0x55AA;
    h.FormatWord = 7;
    h.SectorTotal = 0x0800;
    const FatSectorImage image = write_fat_sector(h, numbered(2));
    EXPECT_EQ(image.bytes[0], 0xA1);
    EXPECT_EQ(image.bytes[3], 0x00);
    EXPECT_EQ(image.bytes[2], 0x02);
    EXPECT_EQ(image.bytes[4], 0x08);
    EXPECT_EQ(image.check, check_pair(image.bytes));
    // The pair is worked out a second time without check_pair, as a sum modulo 256 and an XOR over
    // all the bytes, so an error in that function cannot hide.
    CheckPair by_hand;
    for (std::uint8_t b : image.bytes) {
        by_hand.sum = static_cast<std::uint8_t>(by_hand.sum + b);
        by_hand.xr ^= b;
    }
    EXPECT_EQ(image.check, by_hand);
}

TEST(FatSector, WriterKeepsAtMost256Entries) {
    const FatSectorImage image = write_fat_sector({}, numbered(300));
    // 256 is 0x0100, so this is the case where the high byte of the count matters: byte 106 is 1
    // and byte 107 is 0.
    EXPECT_EQ(image.bytes[106] << 8 | image.bytes[107], 256);
    EXPECT_EQ(read_fat_sector(image.bytes, 4096).entries.size(), 256u);
}

TEST(FatSector, BadCardsAreListedAsFarAsTheyCanBe) {
    struct Case {
        const char* why;
        std::vector<KDX_FatData> entries;
        int declared;
        std::size_t listed;
        std::vector<FatFinding> findings;
    };
    // Moves one entry of a copy to a new place. The slot counts from 1, like the entry numbers in
    // the findings.
    const auto with = [](std::vector<KDX_FatData> e, std::size_t slot, std::uint32_t start,
                         std::uint32_t sectors) {
        e[slot - 1].Start = start;
        e[slot - 1].Sectors = sectors;
        return e;
    };
    // On 64 sectors, entry 3 at 60 with 5 sectors would end at 65, one too far, while 4 sectors
    // end exactly at 64. Entry 2 covers sectors 4 and 5, so entry 4 placed at 5 overlaps it, but
    // placed at 4 it shares the Start and is accepted.
    const Case cases[] = {
        {"a sound card", numbered(4), -1, 4, {}},
        {"an entry runs past the 64-sector card",
         with(numbered(4), 3, 60, 5),
         -1,
         4,
         {{FatFindingKind::EntryPastCard, 3, 0}}},
        {"an entry that ends exactly at the card's end is fine",
         with(numbered(4), 3, 60, 4),
         -1,
         4,
         {}},
        {"entry 4 overlaps entry 2",
         with(numbered(4), 4, 5, 2),
         -1,
         4,
         {{FatFindingKind::EntriesOverlap, 4, 2}}},
        {"entries sharing their Start are one group, not an overlap",
         with(numbered(4), 4, 4, 2),
         -1,
         4,
         {}},
        {"a free slot overlaps nothing",
         [&] {
             // The same placement as in the overlap case, with only Kind changed, so the missing
             // finding is due to the free slot alone.
             auto e = with(numbered(4), 4, 5, 2);
             e[3].Kind = 0;
             return e;
         }(),
         -1,
         4,
         {}},
        {"more than 256 entries: all that the sector holds are listed",
         numbered(300),
         -1,
         300,
         {{FatFindingKind::CountAboveLimit, 0, 0}}},
        // Past the four written entries the sector holds zeros: free slots, up to 305 of them.
        {"a count beyond the sector",
         numbered(4),
         400,
         305,
         {{FatFindingKind::CountAboveLimit, 0, 0}, {FatFindingKind::CountBeyondSector, 0, 0}}},
        {"the count 65535",
         numbered(1),
         65535,
         305,
         {{FatFindingKind::CountAboveLimit, 0, 0}, {FatFindingKind::CountBeyondSector, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto sector = fat_sector(c.entries, {.declared_count = c.declared});
        // 300 entries reach up to sector 602 and would run past a card of 64, so the long list
        // gets 1064 sectors and only the count is at fault.
        const FatSectorRead r = read_fat_sector(sector, 64 + (c.entries.size() > 30 ? 1000 : 0));
        EXPECT_EQ(r.entries.size(), c.listed);
        EXPECT_EQ(r.findings, c.findings);
        for (const FatFinding& f : r.findings) EXPECT_FALSE(finding_text(f).empty());
    }
}

TEST(FatSector, NeverReadsPastAShortBuffer) {
    // 153 entries put one more behind entry 152, so a cut can also fall inside an entry after the
    // jump.
    const auto full = fat_sector(numbered(153));
    struct Case {
        const char* why;
        std::size_t length;
        std::size_t listed;
        bool signature;
    };
    // 108 + 2 * 212 + 100 = 632 bytes hold two whole entries and part of a third, which is
    // dropped. At 32768 the buffer ends just before entry 152, so 151 are listed.
    constexpr Case cases[] = {
        {"nothing", 0, 0, false},
        {"one byte", 1, 0, false},
        {"shorter than the header", 107, 0, false},
        {"header only", 108, 0, true},
        {"two entries and a half", 108 + 2 * 212 + 100, 2, true},
        {"up to the jump", 32768, 151, true},
        {"entry 152 whole, 153 cut", 32768 + 212 + 1, 152, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<std::uint8_t> cut(full.begin(),
                                            full.begin() + static_cast<std::ptrdiff_t>(c.length));
        const FatSectorRead r = read_fat_sector(cut, 4096);
        EXPECT_EQ(r.signature_found, c.signature);
        EXPECT_EQ(r.entries.size(), c.listed);
        // A cut behind a readable header has to leave a finding, because the count still says 153.
        // Without a signature there is no count to miss, so the findings stay empty.
        const bool cut_short = c.signature && c.listed < 153;
        EXPECT_EQ(!r.findings.empty(), cut_short);
    }
}

TEST(FatSector, LogLineShowsStartSectorsAndEndInHex) {
    // Numbers take at least two hex digits and grow when needed: 0x1F4 + 0x30 = 0x224 is printed
    // in three.
    EXPECT_EQ(fat_entry_log_line(fat_entry(2, "X", 0, 12)), "L:00   s:0C   N:0C");
    EXPECT_EQ(fat_entry_log_line(fat_entry(2, "X", 0x1F4, 0x30)), "L:1F4   s:30   N:224");
}

}  // namespace
}  // namespace kadexa::catalogue
