// The S-record reader and the binary padder: placement, lenient checksums, malformed records.
#include "core/files/srecord.h"

#include <gtest/gtest.h>

#include "core/app/check_values.h"
#include "core/files/plain_image.h"
#include "core/files/sector.h"

namespace kadexa::files {
namespace {

TEST(Srecord, WrongChecksumsStillLoad) {
    // Correct checksums would be 0x7E and 0x5C; both are wrong here.
    const auto r = read_srecord("S0030000FC\nS1050000AABB00\nS2060100001122FF\nS9030000FC\n");
    ASSERT_TRUE(r.ok()) << r.fault();
    EXPECT_EQ(r->image[0], 0xAA);
    EXPECT_EQ(r->image[1], 0xBB);
    EXPECT_EQ(r->image[0x10000], 0x11);
    EXPECT_EQ(r->image[0x10001], 0x22);
    EXPECT_EQ(r->image[2], 0xFF);
}

TEST(Srecord, NoDataRecordGivesFault0019) {
    // Header, count and termination records carry no image bytes, so a text made only of them
    // fails just as an empty one does.
    for (const char* text : {"S00F000068656C6C6F202020202000003C\nS9030000FC\n", "", "\n\n",
                             "S5030001FB\nS7050000000FA\n"}) {
        SCOPED_TRACE(text);
        const auto r = read_srecord(text);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.fault(), fault::kSrecNoData);
    }
}

TEST(Srecord, DataEndingAt0x1FFFFGivesTwoSectors) {
    // The S3 record puts one byte at 0x1FFFF, the last address of the second sector, so an end
    // computed one too low or too high would change the sector count.
    const auto r = read_srecord("S1050010C0DE00\nS3060001FFFF5A00\n");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->sector_count, 2u);
    ASSERT_EQ(r->image.size(), 2 * kSectorSize);
    ASSERT_EQ(r->sectors.size(), 2u);
    EXPECT_TRUE(r->sectors[0].has_data);
    EXPECT_TRUE(r->sectors[1].has_data);
    EXPECT_EQ(r->image[0x1FFFF], 0x5A);
    // The gap between the two records reads as 0xFF and takes part in the check value, because it
    // lies below the highest end.
    std::vector<std::uint8_t> expected(0x20000, 0xFF);
    expected[0x10] = 0xC0;
    expected[0x11] = 0xDE;
    expected[0x1FFFF] = 0x5A;
    EXPECT_EQ(r->check_value, image_check_value(expected));
    EXPECT_EQ(r->sectors[1],
              (SectorSummary{true, check_pair(std::span(expected).subspan(kSectorSize)).sum,
                             check_pair(std::span(expected).subspan(kSectorSize)).xr}));
}

TEST(Srecord, CheckValueCoversOnlyTheBytesUpToTheHighestEnd) {
    // Count 06 leaves three data bytes at addresses 0 to 2, so the highest end is 3. The blank
    // padding that fills the sector must stay out of the check value.
    const auto r = read_srecord("S1060000010203F0\n");
    ASSERT_TRUE(r.ok());
    const std::uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(r->check_value, image_check_value(data));
    EXPECT_EQ(r->sector_count, 1u);
    EXPECT_FALSE(r->sectors.empty());
}

TEST(Srecord, MalformedRecordsAreSkipped) {
    // 129 data bytes in an S1 record: count 0x84.
    std::string long_record =
        "S184"
        "0100";
    for (int i = 0; i < 129; ++i) long_record += "11";
    long_record += "00";
    struct Case {
        const char* why;
        std::string line;
    };
    // The smallest possible count is 3 for S1 and 5 for S3, so 02 and 04 cannot hold even an
    // address and a checksum. In the short line, count 07 asks for 14 digits but only 10 follow.
    const Case cases[] = {
        {"more than 128 data bytes", long_record},
        {"count smaller than address and checksum", "S1020000"},
        {"S3 count smaller than its address", "S30400000000"},
        {"line shorter than its count", "S1070100AABBCC"},
        {"non-hexadecimal data", "S1050100ZZBB00"},
        {"non-hexadecimal count", "S1G50100AABB00"},
        {"lower-case record mark", "s1050100AABB00"},
        {"unknown record type", "S4050100AABB00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The good record keeps the file from being empty; the bad one must not reach 0x100.
        const auto r = read_srecord("S1040000AA00\n" + c.line + "\n");
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->image[0x100], 0xFF);
        // Two of the bad records carry address 0 and come after the good one, so this also shows
        // that they did not overwrite it.
        EXPECT_EQ(r->image[0], 0xAA);
    }
}

TEST(Srecord, ExactlyOneHundredTwentyEightDataBytesAndLowerCaseHexAreFine) {
    // The largest record accepted: 0x83 is 131, made of 2 address bytes, 128 data bytes and 1
    // checksum byte. Lower case is allowed in the digits, though not in the record mark.
    std::string line =
        "S183"
        "0000";
    for (int i = 0; i < 128; ++i) line += "ab";
    line += "00";
    const auto r = read_srecord(line + "\r\n");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->image[127], 0xAB);
    EXPECT_EQ(r->image[128], 0xFF);
}

TEST(Srecord, LinesEndAtCrLfOrCrAndLaterRecordsOverwrite) {
    // Covers three line ends in one text: a lone CR, CR LF, and a last line with no end at all.
    // The first two records both write address 0, so the order of the text decides the result.
    const auto r = read_srecord("S1040000AA00\rS1040000BB00\r\nS1040001CC00");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->image[0], 0xBB);
    EXPECT_EQ(r->image[1], 0xCC);
}

TEST(Srecord, RecordsBeyondTheSectorLimitAreSkipped) {
    // Sixteen sectors end at 0x100000, far below the record's address 0x08000000. A skipped record
    // must not enlarge the image either, so the sector count stays 1.
    const auto r = read_srecord("S1040000AA00\nS3060800000011FF\n", {.max_sectors = 16});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->sector_count, 1u);
    // With its only data record skipped, a text counts as having no data.
    const auto none = read_srecord("S3060800000011FF\n", {.max_sectors = 16});
    EXPECT_EQ(none.fault(), fault::kSrecNoData);
}

TEST(Srecord, ProgressCountsLines) {
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    const auto r =
        read_srecord("S0030000FC\nS1040000AA00\nS9030000FC\n",
                     {.progress = [&](std::size_t l, std::size_t n) { seen.emplace_back(l, n); }});
    ASSERT_TRUE(r.ok());
    // Header and termination lines count as well as data lines, and the final newline does not add
    // a fourth.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back(), std::make_pair(std::size_t{3}, std::size_t{3}));
}

TEST(BinaryPad, PadsToWholeSectorsWithBlankAndChecksTheFileAsItWas) {
    struct Case {
        const char* why;
        std::size_t size;
        std::uint32_t sectors;
    };
    constexpr Case cases[] = {
        {"empty", 0, 0},
        {"one byte", 1, 1},
        {"exactly one sector", kSectorSize, 1},
        {"one byte into the second", kSectorSize + 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Zero-filled content can be told apart from the 0xFF padding.
        std::vector<std::uint8_t> file(c.size, 0x00);
        // Taken over the unpadded bytes, so for the one-byte file a check value that included the
        // padding would differ.
        const std::uint16_t check = image_check_value(file);
        const PlainImage p = pad_binary(file);
        EXPECT_EQ(p.sector_count, c.sectors);
        EXPECT_EQ(p.image.size(), c.sectors * kSectorSize);
        EXPECT_EQ(p.check_value, check);
        ASSERT_EQ(p.sectors.size(), c.sectors);
        // The empty file gives an empty image, on which back() must not be called.
        if (c.sectors > 0) {
            EXPECT_EQ(p.image.back(), c.size % kSectorSize ? 0xFF : 0x00);
        }
    }
}

TEST(BinaryPad, BlankSectorsCarryNoDataFlag) {
    std::vector<std::uint8_t> file(2 * kSectorSize, 0xFF);
    file[kSectorSize + 5] = 0x00;
    const PlainImage p = pad_binary(file);
    EXPECT_FALSE(p.sectors[0].has_data);
    EXPECT_TRUE(p.sectors[1].has_data);
    EXPECT_EQ(p.sectors[0].xr, 0x00);
    // All bytes but one are 0xFF, and the sum keeps only its low byte: 0xFF * 0xFFFF ends in 0x01.
    EXPECT_EQ(p.sectors[1].sum, static_cast<std::uint8_t>(0xFF * (kSectorSize - 1)));
}

}  // namespace
}  // namespace kadexa::files
