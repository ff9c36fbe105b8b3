// The .bn writer: which records it writes, its keys, and that every image reads back.
#include "core/files/bn_encode.h"

#include <gtest/gtest.h>

#include <random>

#include "core/files/bn_decode.h"
#include "core/files/bn_key.h"
#include "core/files/sector.h"
#include "support/bn_builder.h"

namespace kadexa::files {
namespace {

// What records_of keeps of a record: the tag byte less 0xD0, the sector number widened to 32 bits
// from either form, and the key byte as stored. Payload and check pair are dropped; the tests
// cover those by decoding the same file.
struct RecordSeen {
    std::uint8_t type;
    std::uint32_t sector;
    std::uint8_t key;
};

// Walks the records of a well-formed file (no junk, no unknown types).
std::vector<RecordSeen> records_of(const std::vector<std::uint8_t>& f) {
    std::vector<RecordSeen> out;
    std::size_t p = 0;
    while (p + 6 <= f.size()) {
        // A short-form record opens with its tag and the tag's complement, 0xD0 0x2F for type 0.
        // Another second byte marks the long form, whose sector number takes two bytes, high byte
        // first, so the head grows from 6 bytes to 7. Key and length keep their distance from the
        // end of the head, hence the indexes relative to h.
        const bool long_form = f[p + 1] != (f[p] ^ 0xFF);
        const std::size_t h = long_form ? 7 : 6;
        RecordSeen r{static_cast<std::uint8_t>(f[p] - 0xD0),
                     long_form ? std::uint32_t(f[p + 2] << 8 | f[p + 3]) : f[p + 2], f[p + h - 3]};
        // The length is stored less one, so 0xFFFF means a full sector of 65,536 bytes. The 2
        // added to p below steps over the check pair behind the payload.
        const std::size_t len = (std::size_t(f[p + h - 2]) << 8 | f[p + h - 1]) + 1;
        out.push_back(r);
        p += h + len + 2;
    }
    // The walk must land exactly on the end: a wrong length field would leave bytes over or
    // overshoot.
    EXPECT_EQ(p, f.size());
    return out;
}

// Sector j filled with j + 1, sector 1 a catalogue, blank sectors where asked.
std::vector<std::uint8_t> image_of(std::size_t n, const std::vector<std::size_t>& blank) {
    std::vector<std::uint8_t> image(n * kSectorSize);
    // The fill wraps at 256: sector 254 would hold 0xFF and so be blank without being asked for,
    // and sector 256 holds the same 0x01 as sector 0.
    for (std::size_t j = 0; j < n; ++j) {
        std::fill_n(image.begin() + j * kSectorSize, kSectorSize, static_cast<std::uint8_t>(j + 1));
    }
    for (const std::size_t j : blank)
        std::fill_n(image.begin() + j * kSectorSize, kSectorSize, 0xFF);
    // Goes in after the fill and the blanks, so sector 1 holds a catalogue whatever `blank` lists.
    // The image must have at least two sectors.
    const KDX_FatData e = test::entry(2, "SYSTEM", 0, static_cast<std::uint32_t>(n));
    const auto block = test::catalogue_block(std::span(&e, 1));
    std::copy(block.begin(), block.end(), image.begin() + kSectorSize);
    return image;
}

// The lambda owns its engine, so two sources made with one seed give the same draws. The cast is
// there because mt19937 may return a type wider than 32 bits.
RandomSource seeded(std::uint32_t seed) {
    return [engine = std::mt19937(seed)]() mutable { return static_cast<std::uint32_t>(engine()); };
}

// What a read-back gives: sector 1 travels as the catalogue and comes back blank.
std::vector<std::uint8_t> expected_read_back(std::vector<std::uint8_t> image) {
    std::fill_n(image.begin() + kSectorSize, kSectorSize, 0xFF);
    return image;
}

TEST(BnEncode, WritesOnlySectorsWithDataAndTheLastAndReadsBack) {
    struct Case {
        const char* why;
        std::size_t sectors;
        std::vector<std::size_t> blank;
        std::vector<std::uint32_t> written;  // sector records in order
    };
    // In the first case, sectors 2 to 4 are blank and sector 1 travels as the catalogue, which
    // leaves records for 0 and 5 between the header and the catalogue record. With two sectors,
    // sector 1 is also the last one, so it gets a sector record as well.
    const Case cases[] = {
        {"sectors 2..n-2 blank: sector 0, the last, the catalogue", 6, {2, 3, 4}, {0, 5}},
        {"a blank last sector is still written", 4, {3}, {0, 2, 3}},
        {"a blank sector 0 is skipped", 3, {0}, {2}},
        {"two sectors: sector 1 written blank so the length matches", 2, {}, {0, 1}},
        {"two sectors, sector 0 blank", 2, {0}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto image = image_of(c.sectors, c.blank);
        const auto bn = encode_bn(image, {9, 8, 7, 6, 5, 4, 3, 2}, seeded(1));
        ASSERT_TRUE(bn.ok());
        const auto seen = records_of(bn.value());
        // The 2 counts the type 0 record in front and the type 9 record at the end, which is also
        // why sector records start at seen[1].
        ASSERT_EQ(seen.size(), c.written.size() + 2);
        EXPECT_EQ(seen.front().type, 0);
        EXPECT_EQ(seen.back().type, 9);
        for (std::size_t i = 0; i < c.written.size(); ++i) {
            EXPECT_EQ(seen[i + 1].type, 1);
            EXPECT_EQ(seen[i + 1].sector, c.written[i]);
        }
        const auto back = decode_bn(bn.value());
        ASSERT_TRUE(back.ok()) << back.fault();
        EXPECT_TRUE(back->image == expected_read_back(image));
        EXPECT_EQ(back->software_id, (std::array<std::uint8_t, 8>{9, 8, 7, 6, 5, 4, 3, 2}));
        ASSERT_EQ(back->catalogue.entries.size(), 1u);
        EXPECT_EQ(catalogue::fat_text(back->catalogue.entries[0].Name), "SYSTEM");
    }
}

TEST(BnEncode, KeysStayInRangeAndChangeFromRecordToRecord) {
    const auto image = image_of(40, {});
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        const auto bn = encode_bn(image, {}, seeded(seed));
        ASSERT_TRUE(bn.ok());
        const auto seen = records_of(bn.value());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            // The key's high digit is the rotation and its low digit the offset; the writer keeps
            // to 1..6 and 1..14.
            const unsigned r = key_rotation(seen[i].key), k = key_offset(seen[i].key);
            ASSERT_TRUE(r >= 1 && r <= 6 && k >= 1 && k <= 14) << int(seen[i].key);
            if (i == 0) continue;
            // Both halves must change, not just the byte: 0x23 followed by 0x24 would fail on the
            // rotation.
            ASSERT_NE(r, key_rotation(seen[i - 1].key));
            ASSERT_NE(k, key_offset(seen[i - 1].key));
        }
    }
}

// With a source that repeats one number, a writer that drew again until the key differed would
// never finish, so the change has to come from the previous key.
TEST(BnEncode, EvenAStuckRandomSourceGivesChangingKeys) {
    const auto bn = encode_bn(image_of(5, {}), {}, [] { return 0u; });
    ASSERT_TRUE(bn.ok());
    const auto seen = records_of(bn.value());
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i].key, seen[i - 1].key);
}

TEST(BnEncode, SectorsFrom256OnKeepTheirNumber) {
    // 258 sectors: sector 256 would collide with sector 0 in an 8-bit sector byte.
    std::vector<std::size_t> blank;
    for (std::size_t j = 2; j < 256; ++j) blank.push_back(j);
    const auto image = image_of(258, blank);
    const auto bn = encode_bn(image, {}, seeded(3));
    ASSERT_TRUE(bn.ok());
    const auto seen = records_of(bn.value());
    // Header, sectors 0, 256 and 257, catalogue: seen[2] is therefore the first record past the
    // 8-bit range.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[2].sector, 256u);
    EXPECT_EQ(seen[3].sector, 257u);
    const auto back = decode_bn(bn.value());
    ASSERT_TRUE(back.ok()) << back.fault();
    EXPECT_TRUE(back->image == expected_read_back(image));
}

// The sizes are an empty image, one sector with no room for a catalogue in sector 1, and 131,073
// bytes, one past two whole sectors.
TEST(BnEncode, RefusesImagesThatAreNotTwoOrMoreWholeSectors) {
    for (const std::size_t size : {std::size_t{0}, kSectorSize, 2 * kSectorSize + 1}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> image(size, 0);
        const auto bn = encode_bn(image, {}, seeded(0));
        ASSERT_FALSE(bn.ok());
        EXPECT_EQ(bn.fault(), fault::kBnImageLength);
    }
}

}  // namespace
}  // namespace kadexa::files
