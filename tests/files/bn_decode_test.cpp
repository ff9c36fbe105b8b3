// The .bn reader against files made record by record: framing, forms, check values, faults.
#include "core/files/bn_decode.h"

#include <gtest/gtest.h>

#include <numeric>

#include "core/app/check_values.h"
#include "core/files/sector.h"
#include "support/bn_builder.h"

namespace kadexa::files {
namespace {

using test::BnBuilder;
using test::BnRecord;

// Fills a sector with steps of 7 modulo 256: seed 1 gives 1, 8, 15 and so on. Two different seeds
// differ at every offset, so a sector stored in the wrong place cannot compare equal.
std::vector<std::uint8_t> pattern_sector(std::uint8_t seed) {
    std::vector<std::uint8_t> s(kSectorSize);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(seed + i * 7);
    return s;
}

// Check value of an image whose sector 1 is blank.
std::uint16_t check_with_blank_sector1(const std::vector<std::vector<std::uint8_t>>& sectors) {
    // The blocks must be added in image order. The content passed for index 1 is ignored and a
    // full sector of 0xFF is counted instead, because the decoder leaves the catalogue's sector
    // blank in the image.
    ImageCheck c;
    for (std::size_t j = 0; j < sectors.size(); ++j) {
        if (j == 1) {
            c.add_repeated(0xFF, kSectorSize);
        } else {
            c.add(sectors[j]);
        }
    }
    return c.value();
}

// Ways to vary the sample file. The defaults give a good file in short forms, so a test names only
// what it changes.
struct FileShape {
    std::size_t junk = 0;
    bool long_header = false;
    bool long_sectors = false;
    std::uint16_t check_delta = 0;  // spoils the image check value
};

// Three sectors: 0 and 2 with data, 1 the catalogue with one entry.
std::vector<std::uint8_t> three_sector_file(const FileShape& shape) {
    // Sector 1 is left empty here because its content travels in the type 9 record at the end,
    // outside the image.
    const std::vector<std::vector<std::uint8_t>> sectors{pattern_sector(1), {}, pattern_sector(9)};
    // The delta is added modulo 65,536, so 1 is enough to make the header's value wrong while each
    // record's own check stays right.
    const std::uint16_t check =
        static_cast<std::uint16_t>(check_with_blank_sector1(sectors) + shape.check_delta);
    const KDX_FatData e = test::entry(2, "BRAND", 0, 3);
    BnBuilder b;
    std::vector<std::uint8_t> junk(shape.junk, 0x00);
    b.raw(junk);
    // The keys differ from record to record, and their high nibbles, the rotation, are 2, 4, 8 and
    // 6. The 8 of sector 2 is the highest accepted value; RefusesWhatLiesOutsideTheFormat shows 9
    // refused.
    b.record({.type = 0, .long_form = shape.long_header, .key = 0x23},
             BnBuilder::header_data(3 * kSectorSize, check, {1, 2, 3, 4, 5, 6, 7, 8}));
    b.record({.type = 1, .long_form = shape.long_sectors, .sector = 0, .key = 0x41}, sectors[0]);
    b.record(
        {.type = 1, .long_form = shape.long_sectors, .long_extra = 2, .sector = 2, .key = 0x8E},
        sectors[2]);
    b.record({.type = 9, .key = 0x6D}, test::catalogue_block(std::span(&e, 1)));
    return b.bytes;
}

// One data sector and the given catalogue block, every check right.
std::vector<std::uint8_t> one_sector_file(std::span<const std::uint8_t> catalogue,
                                          std::span<const std::uint8_t> before_header = {},
                                          std::span<const std::uint8_t> before_sector = {}) {
    const auto s0 = pattern_sector(5);
    BnBuilder b;
    b.raw(before_header);
    b.record({.type = 0}, BnBuilder::header_data(kSectorSize, image_check_value(s0)));
    b.raw(before_sector);
    b.record({.type = 1}, s0);
    b.record({.type = 9}, catalogue);
    return b.bytes;
}

// Framing must not show in the result: every shape has to decode to the same image, software id
// and catalogue.
TEST(BnDecode, ReadsEveryFormOfAThreeSectorFile) {
    struct Case {
        const char* why;
        FileShape shape;
    };
    constexpr Case cases[] = {
        {"short forms throughout", {}},
        {"six junk bytes before the first pair", {.junk = 6}},
        {"long header: check pairs over seven header bytes", {.long_header = true}},
        {"short header, long sectors: six header bytes each", {.long_sectors = true}},
        {"long header, long sectors", {.long_header = true, .long_sectors = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto r = decode_bn(three_sector_file(c.shape));
        ASSERT_TRUE(r.ok()) << r.fault();
        // Must hold before the comparisons below, which step through the image by whole sectors.
        ASSERT_EQ(r->image.size(), 3 * kSectorSize);
        EXPECT_EQ(std::vector(r->image.begin(), r->image.begin() + kSectorSize), pattern_sector(1));
        // No type 1 record covers sector 1, so it keeps the 0xFF fill; the catalogue is returned
        // separately.
        EXPECT_TRUE(std::all_of(r->image.begin() + kSectorSize, r->image.begin() + 2 * kSectorSize,
                                [](std::uint8_t b) { return b == 0xFF; }));
        EXPECT_EQ(std::vector(r->image.begin() + 2 * kSectorSize, r->image.end()),
                  pattern_sector(9));
        EXPECT_EQ(r->software_id, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
        ASSERT_EQ(r->catalogue.entries.size(), 1u);
        EXPECT_EQ(catalogue::fat_text(r->catalogue.entries[0].Name), "BRAND");
    }
}

// The fault names the first layer that fails. A changed byte in a sector breaks both that record's
// check and the image check, and the record's fault must be the one reported.
TEST(BnDecode, FaultsOfBrokenFiles) {
    struct Case {
        const char* why;
        std::vector<std::uint8_t> file;
        std::string_view fault;
    };
    const auto good = three_sector_file({});
    // Both helpers work on a copy, so the cases stay independent: one keeps the first n bytes, the
    // other turns over the lowest bit of one byte.
    auto cut = [&](std::size_t n) { return std::vector(good.begin(), good.begin() + n); };
    auto flipped = [&](std::size_t at) {
        auto f = good;
        f[at] ^= 0x01;
        return f;
    };
    // Offsets in the good file: header record 0..149, then records of 65,544 bytes.
    const std::size_t sector0_data = 150 + 6, sector2_data = 150 + 65544 + 6;
    // Comes to 131,244. Six bytes less is exactly where the second sector record ends, so that cut
    // leaves only whole records and still has to fail for want of the catalogue.
    const std::size_t catalogue_data = 150 + 2 * 65544 + 6;
    // Six junk bytes are accepted in the test above, so seven is the first refused count.
    const Case cases[] = {
        {"eight junk bytes", three_sector_file({.junk = 8}), fault::kBnFraming},
        {"seven junk bytes", three_sector_file({.junk = 7}), fault::kBnFraming},
        {"empty file", {}, fault::kBnFraming},
        {"one byte", {0xD0}, fault::kBnFraming},
        {"cut inside the header record", cut(100), fault::kBnFraming},
        {"cut inside a sector record", cut(sector2_data + 10), fault::kBnFraming},
        {"ends where the catalogue record should begin", cut(catalogue_data - 6),
         fault::kBnFraming},
        {"cut before the catalogue's check pair", cut(good.size() - 1), fault::kBnFraming},
        {"header data changed", flipped(7), fault::kBnHeaderCheck},
        {"sector data changed", flipped(sector0_data + 5), fault::kBnSectorCheck},
        {"catalogue data changed", flipped(catalogue_data + 300), fault::kBnCatalogueCheck},
        {"image check value wrong", three_sector_file({.check_delta = 1}), fault::kBnImageCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto r = decode_bn(c.file);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.fault(), c.fault);
    }
}

TEST(BnDecode, RefusesWhatLiesOutsideTheFormat) {
    const std::vector<std::uint8_t> one(1, 0x00);
    const auto catalogue = test::catalogue_block({});
    struct Case {
        const char* why;
        std::vector<std::uint8_t> file;
        std::string_view fault;
    };
    // Puts one record under test behind a valid header. The header's image check is just 0, as
    // these files must be refused before the image is complete.
    auto header_then = [&](BnRecord r, std::span<const std::uint8_t> data) {
        BnBuilder b;
        b.record({.type = 0}, BnBuilder::header_data(kSectorSize, 0));
        b.record(r, data);
        return b.bytes;
    };
    // One byte over the limit of 1,024.
    std::vector<std::uint8_t> big_header(1025, 0);
    KDX_FatData many[257];
    for (auto& e : many) e = test::entry(2, "X", 0, 1);
    auto over_full = test::catalogue_block(many);
    // Bytes 106 and 107 hold the entry count. 0x01 0x01 reads as 257 in either byte order. The
    // block is patched before it is framed, so the record's check pair matches and the fault comes
    // from the count itself.
    over_full[106] = 0x01;  // the writer stops at 256; declare 257
    over_full[107] = 0x01;
    const Case cases[] = {
        {"rotation nibble 9", header_then({.type = 1, .key = 0x91}, one), fault::kBnFraming},
        {"rotation nibble 15", header_then({.type = 9, .key = 0xF0}, catalogue), fault::kBnFraming},
        {"header record over 1,024 data bytes", BnBuilder{}.record({.type = 0}, big_header).bytes,
         fault::kBnFraming},
        {"catalogue declaring 257 entries", one_sector_file(over_full), fault::kCatalogue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto r = decode_bn(c.file);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.fault(), c.fault);
    }
}

// Sector records may leave gaps, but the last must reach the announced end: here writing stops at
// 65,536 of 131,072 bytes. The diagnostics are filled although decoding fails, so a caller can
// report both numbers.
TEST(BnDecode, ImageMustEndAtTheHeadersLength) {
    // The header announces two sectors but the only sector record is sector 0.
    const auto catalogue = test::catalogue_block({});
    BnBuilder b;
    b.record({.type = 0}, BnBuilder::header_data(2 * kSectorSize, 0));
    b.record({.type = 1, .sector = 0}, pattern_sector(3));
    b.record({.type = 9}, catalogue);
    BnDiagnostics d;
    const auto r = decode_bn(b.bytes, {}, &d);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.fault(), fault::kBnImageLength);
    EXPECT_EQ(d.position, kSectorSize);
    EXPECT_EQ(d.image_length, 2 * kSectorSize);
}

// Two signatures are accepted. The block lists no entries, which is valid, so the signature alone
// decides the outcome.
TEST(BnDecode, CatalogueSignatureAndBadEntryCount) {
    struct Case {
        const char* why;
        std::uint16_t signature;
        bool ok;
    };
    constexpr Case cases[] = {
        {"0xA1 0x1E", 0xA11E, true},
        {"0x55 0xAA", 0x55AA, true},
        {"anything else", 0x1234, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto r = decode_bn(one_sector_file(test::catalogue_block({}, c.signature)));
        EXPECT_EQ(r.ok(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(r.fault(), fault::kCatalogue);
        }
    }
}

// The second byte is the complement of the first (0xD5 + 0x2A = 0xFF), and the low nibble is the
// type. The reader steps over just these two bytes and expects no length or data after them; if it
// took more, it would lose the start of the next record.
TEST(BnDecode, UnknownRecordTypesAreSkippedAsBareTagPairs) {
    const std::uint8_t unknown[] = {0xD5, 0x2A};  // type 5, short form
    const auto r = decode_bn(one_sector_file(test::catalogue_block({}), unknown, unknown));
    ASSERT_TRUE(r.ok()) << r.fault();
    EXPECT_EQ(r->image, pattern_sector(5));
}

// The header announces almost 4 GiB against a limit of 64 * 65,536 = 4,194,304 bytes. No record
// follows it, so the length fault also shows that the reader stops at the header: going on would
// end in a framing fault.
TEST(BnDecode, HeaderLongerThanTheLimitIsRefusedBeforeAnyMemoryIsTaken) {
    BnBuilder b;
    b.record({.type = 0}, BnBuilder::header_data(0xFFFFFFFF, 0));
    const auto r = decode_bn(b.bytes, {.max_image_bytes = 64 * kSectorSize});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.fault(), fault::kBnImageLength);
}

// A sector record for sector 0xFFFF before the header lies past every announced sector and
// places no bytes: memory follows the bytes placed, so the valid file after it is read in
// two sectors' room, not in the 4 GB its position names.
TEST(BnDecode, ARecordThatPlacesNoBytesTakesNoMemory) {
    const std::uint8_t far_sector[] = {0xD1, 0x2F, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const auto file = one_sector_file(test::catalogue_block({}), far_sector);
    for (const std::uint64_t bound : {kBnMaxImageBytes, std::uint64_t{64} * kSectorSize}) {
        SCOPED_TRACE(bound);
        const auto r = decode_bn(file, {.max_image_bytes = bound});
        ASSERT_TRUE(r.ok()) << r.fault();
        EXPECT_EQ(r->image, pattern_sector(5));
        EXPECT_LE(r->image.capacity(), 2 * kSectorSize);
    }
}

// The file has four records, header, two sectors and catalogue, and progress is reported four
// times. The position must not go back, and the last call must reach the total so that a progress
// bar fills.
TEST(BnDecode, ReportsProgressUpToTheFileSize) {
    const auto file = three_sector_file({});
    std::vector<std::size_t> seen;
    const auto r = decode_bn(file, {.progress = [&](std::size_t done, std::size_t total) {
                                 EXPECT_EQ(total, file.size());
                                 seen.push_back(done);
                             }});
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), file.size());
}

// The description starts at Info[1] and shares the array with a type byte at Info[127], which
// conversion must leave alone. The text grows from 16 to 17 bytes, as FC becomes C3 BC.
TEST(BnDecode, LegacyDescriptionsAreConvertedUtf8OnesKept) {
    KDX_FatData entries[2] = {test::entry(2, "A", 0, 1), test::entry(2, "B", 0, 1)};
    const std::string utf8 = "Diagnose\\M\xC3\xBCnchen";
    // FC followed by a plain letter is not valid UTF-8, which is what lets the two encodings be
    // told apart entry by entry.
    const std::string legacy = "Diagnose\\M\xFCnchen";  // the same in Windows-1252
    std::copy(utf8.begin(), utf8.end(), entries[0].Info.begin() + 1);
    std::copy(legacy.begin(), legacy.end(), entries[1].Info.begin() + 1);
    entries[0].Info[127] = entries[1].Info[127] = 0x42;
    const auto r =
        decode_bn(one_sector_file(test::catalogue_block(entries)), {.code_page = "CP1252"});
    ASSERT_TRUE(r.ok()) << r.fault();
    for (const auto& e : r->catalogue.entries) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.Info.data() + 1)), utf8);
        EXPECT_EQ(e.Info[127], 0x42);
    }
    // An entry that is already UTF-8 must come back identical in every field, not just in its
    // text.
    EXPECT_EQ(r->catalogue.entries[0], entries[0]);
}

}  // namespace
}  // namespace kadexa::files

namespace kadexa::files {
namespace {

// Images over a megabyte, where the check value is worked out from the records beside the
// stores: records in order with gaps, out of order, overlapping, a short last record, and a
// spoiled check value. The image and the check must be what the records make, in file order.
TEST(BnDecode, LargeImagesReadTheSameWhateverTheOrderOfTheirRecords) {
    // One sector record: where it goes, the seed of its pattern, and its data length, which is
    // shorter than a sector only in the short last record.
    struct Rec {
        std::uint32_t sector;
        std::uint8_t seed;
        std::size_t size = kSectorSize;
    };
    struct Case {
        const char* why;
        std::vector<Rec> records;
        std::uint64_t length;
        std::uint16_t check_delta = 0;
    };
    // 24 * 65,536 = 1,572,864 bytes, past the megabyte that these cases need.
    const std::uint64_t full = 24 * kSectorSize;
    const Case cases[] = {
        {"in order, blank sectors skipped", {{0, 1}, {2, 2}, {11, 3}, {23, 4}}, full},
        {"out of order", {{0, 1}, {12, 2}, {5, 3}, {23, 4}}, full},
        {"a sector written twice: the later wins", {{0, 1}, {4, 2}, {4, 7}, {23, 4}}, full},
        {"a short last record", {{0, 1}, {9, 2}, {23, 4, 100}}, 23 * kSectorSize + 100},
        {"a spoiled check value", {{0, 1}, {2, 2}, {23, 4}}, full, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The expected image is always 24 whole sectors of 0xFF under the data. With the short
        // last record the header announces 23 * 65,536 + 100 = 1,507,428 bytes, yet the decoded
        // image must still be filled up with 0xFF to the end of sector 23.
        std::vector<std::uint8_t> expected(24 * kSectorSize, 0xFF);
        // Copying in record order makes the later of two writes win: sector 4 ends with seed 7,
        // not 2.
        for (const Rec& r : c.records) {
            const auto data = pattern_sector(r.seed);
            std::copy_n(data.begin(), r.size, expected.begin() + r.sector * kSectorSize);
        }
        // Taken over the announced length only, so the fill after a short last record does not
        // count, while the 0xFF of skipped sectors does.
        const std::uint16_t check = image_check_value(std::span(expected).first(c.length));
        BnBuilder b;
        b.record({.type = 0},
                 BnBuilder::header_data(static_cast<std::uint32_t>(c.length),
                                        static_cast<std::uint16_t>(check + c.check_delta)));
        // Records are written in the order of the case, not by sector number. For 0, 12, 5, 23 the
        // check still has to come out as if the finished image were read from start to end.
        for (const Rec& r : c.records) {
            const auto data = pattern_sector(r.seed);
            b.record({.type = 1, .sector = r.sector}, std::span(data).first(r.size));
        }
        b.record({.type = 9}, test::catalogue_block({}));
        const auto got = decode_bn(b.bytes);
        // Each record is intact in this case, so only the comparison with the header's image check
        // can refuse it.
        if (c.check_delta != 0) {
            ASSERT_FALSE(got.ok());
            EXPECT_EQ(got.fault(), fault::kBnImageCheck);
            continue;
        }
        ASSERT_TRUE(got.ok()) << got.fault();
        EXPECT_EQ(got->check_value, check);
        EXPECT_TRUE(got->image == expected);
    }
}

}  // namespace
}  // namespace kadexa::files
