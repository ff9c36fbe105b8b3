// The streamed .bn codec against the whole-buffer one: byte-equal output on a table of image
// sizes and file shapes, the same fault for every file refused, and no target left behind by
// a refusal or a stop.
#include "core/files/bn_file_codec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "core/files/bn_encode.h"
#include "core/files/sector.h"
#include "support/bn_builder.h"
#include "support/temp_dir.h"

namespace kadexa::files {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::BnBuilder;
using test::BnRecord;

// Eight different bytes, so a swapped or shifted ID shows in the comparisons.
constexpr std::array<std::uint8_t, 8> kId{1, 2, 3, 4, 5, 6, 7, 8};

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before an InputFile opens it.
void write_bytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A missing file also reads as empty, so the tests ask out_exists when they need to know that no
// target was made.
Bytes read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Both encoders get their own source with the same seed. Their output can only be byte-equal if
// the streamed one draws its keys in the same order as the buffer one.
RandomSource seeded(unsigned seed) {
    return [rng = std::mt19937(seed)]() mutable { return static_cast<std::uint32_t>(rng()); };
}

// `bytes` of data, a catalogue in sector 1 and every fifth sector blank; a tail that is no
// whole sector stays as it is.
Bytes image_of(std::size_t bytes) {
    // The size is in bytes here, not sectors, and also seeds the generator, so one size gives the
    // same image on each call.
    Bytes image(bytes);
    std::mt19937 rng(static_cast<unsigned>(bytes));
    for (auto& b : image) b = static_cast<std::uint8_t>(rng());
    // Blanks sectors 5, 10, 15 and so on. The sizes used here end on sectors 1, 2, 16, 39 and 299,
    // so the last whole sector keeps its data.
    for (std::size_t j = 5; (j + 1) * kSectorSize <= bytes; j += 5)
        std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(j * kSectorSize), kSectorSize,
                    kBlankByte);
    // Below two sectors there is no room for a catalogue, and the image stays plain random bytes
    // for the encoders to refuse.
    if (bytes >= 2 * kSectorSize) {
        const KDX_FatData e = test::entry(2, "BRAND", 0, 3);
        const Bytes block = test::catalogue_block(std::span(&e, 1));
        std::copy(block.begin(), block.end(), image.begin() + kSectorSize);
    }
    return image;
}

// `dir` must stay the first member: the two paths are built from it. The tests make a new fixture
// for each case, so a target left by one case can't pass for the output of the next.
struct Fixture {
    test::TempDir dir;
    std::string in = dir.path() + "in";
    std::string out = dir.path() + "out";
    bool out_exists() const { return std::filesystem::exists(out); }
};

TEST(BnFileCodec, EncodeWritesWhatTheBufferEncoderMakes) {
    struct Case {
        std::size_t bytes;
        const char* why;
    };
    // Sizes are picked around the boundaries of the streamed encoder: too short for a catalogue,
    // not whole sectors, 17 sectors for one more than a chunk of 16, and 300 for sector numbers
    // that no longer fit in a byte.
    constexpr Case cases[] = {
        {0, "empty"},
        {100, "no whole sector"},
        {kSectorSize, "one sector: no catalogue"},
        {2 * kSectorSize, "the catalogue sector is the last"},
        {3 * kSectorSize + 1, "a byte past whole sectors"},
        {17 * kSectorSize, "one sector past a whole chunk"},
        {40 * kSectorSize, "blank sectors skipped across chunks"},
        {300 * kSectorSize, "long form from sector 256 on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Fixture f;
        const Bytes image = image_of(c.bytes);
        write_bytes(f.in, image);
        const auto whole = encode_bn(image, kId, seeded(3));
        InputFile in(f.in);
        const BnFileResult r = encode_bn_file(in, in.size(), f.out, kId, seeded(3), {});
        // A refused image must give the same fault from both encoders, and the streamed one may
        // not leave a file behind.
        if (!whole.ok()) {
            EXPECT_EQ(r.fault, whole.fault());
            EXPECT_FALSE(f.out_exists());
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.fault << r.write_error;
        EXPECT_EQ(read_bytes(f.out), whole.value());
        // file_bytes counts the .bn file written and image_bytes the image read.
        EXPECT_EQ(r.file_bytes, whole->size());
        EXPECT_EQ(r.image_bytes, image.size());
    }
}

// Three sectors of data in records the test lays out, and a header announcing them.
struct Layout {
    std::vector<std::uint32_t> sectors;  // in file order
    // Zero or more copies of the same header record, written next to each other.
    int headers = 1;
    // Moves the headers behind the sector records but still ahead of the catalogue record.
    bool header_last = false;
    // Added to the check value in the header, while the data stay right; 1 is enough for a
    // mismatch.
    std::uint16_t check_delta = 0;
    std::uint8_t spoil_sum = 0;  // of the second sector record
    // The default is a signature the decoders accept; the table uses 0x1234 to have the catalogue
    // refused.
    std::uint16_t signature = 0xA11E;
};

// The content depends on the sector number, so data put in the wrong sector show up: sector 0
// starts with 0 and sector 2 with 58. Writing a sector twice gives the same bytes, so a repeat
// leaves the image as it was.
Bytes sector_data(std::uint32_t s) {
    Bytes b(kSectorSize);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(s * 29 + i / 3);
    return b;
}

Bytes laid_out(const Layout& l) {
    // The check value always describes the full image of sector 0, a blank sector 1 and sector 2,
    // whatever records the layout has. Layouts that leave out or reorder records are thus measured
    // against the same header.
    ImageCheck check;
    check.add(sector_data(0));
    check.add_repeated(kBlankByte, kSectorSize);
    check.add(sector_data(2));
    const auto value = static_cast<std::uint16_t>(check.value() + l.check_delta);
    const Bytes header = BnBuilder::header_data(3 * kSectorSize, value, kId);
    BnBuilder b;
    const auto headers = [&] {
        for (int h = 0; h < l.headers; ++h) b.record({.type = 0, .key = 0x23}, header);
    };
    if (!l.header_last) headers();
    // Keys run 0x41, 0x42, 0x43 by place in the file, so a repeated sector is stored under a
    // different key. The spoiled sum goes to k == 1, the second sector record, which needs at
    // least two entries in `sectors`.
    for (std::size_t k = 0; k < l.sectors.size(); ++k)
        b.record({.type = 1,
                  .sector = l.sectors[k],
                  .key = static_cast<std::uint8_t>(0x41 + k),
                  .check_sum_delta = k == 1 ? l.spoil_sum : std::uint8_t{0}},
                 sector_data(l.sectors[k]));
    if (l.header_last) headers();
    const KDX_FatData e = test::entry(2, "BRAND", 0, 3);
    b.record({.type = 9, .key = 0x6D}, test::catalogue_block(std::span(&e, 1), l.signature));
    return b.bytes;
}

// Never lengthens: a `keep` past the end returns the bytes unchanged.
Bytes cut(Bytes b, std::size_t keep) {
    b.resize(std::min(b.size(), keep));
    return b;
}

// XOR with one set bit always changes the byte. `at` must lie inside the file.
Bytes flipped(Bytes b, std::size_t at) {
    b[at] ^= 0x10;
    return b;
}

TEST(BnFileCodec, DecodeWritesWhatTheBufferDecoderMakesAndRefusesWhatItRefuses) {
    const Bytes big = encode_bn(image_of(300 * kSectorSize), kId, seeded(5)).value();
    const Bytes odd = encode_bn(image_of(17 * kSectorSize), kId, seeded(6)).value();
    const Bytes two = encode_bn(image_of(2 * kSectorSize), kId, seeded(7)).value();
    const Bytes plain = laid_out({.sectors = {0, 2}});
    struct Case {
        Bytes file;
        std::uint64_t max_image;
        std::string_view fault;  // of both decoders; empty: decoded
        const char* why;
    };
    // In the length case the header announces 196,608 bytes against a limit of 131,072. The
    // flipped byte 2 comes right after the tag pair, so the record is still recognised as a header
    // and fails on its check instead.
    const Case cases[] = {
        {big, kBnMaxImageBytes, {}, "300 sectors, long forms"},
        {odd, kBnMaxImageBytes, {}, "17 sectors: a chunk and one more"},
        {two, kBnMaxImageBytes, {}, "two sectors, the catalogue last"},
        {plain, kBnMaxImageBytes, {}, "a gap of blank sector 1"},
        {laid_out({.sectors = {2, 0, 2}}), kBnMaxImageBytes, {}, "records out of order"},
        {laid_out({.sectors = {0, 2, 2}}), kBnMaxImageBytes, {}, "a sector written twice"},
        {laid_out({.sectors = {0, 2}, .headers = 2}), kBnMaxImageBytes, {}, "two header records"},
        {laid_out({.sectors = {0, 2}, .header_last = true}), kBnMaxImageBytes,
         fault::kBnImageLength, "the header after the sectors"},
        {laid_out({.sectors = {0}}), kBnMaxImageBytes, fault::kBnImageLength,
         "the image ends early"},
        {laid_out({.sectors = {0, 2}, .check_delta = 1}), kBnMaxImageBytes, fault::kBnImageCheck,
         "a wrong check value"},
        {laid_out({.sectors = {0, 2}, .spoil_sum = 1}), kBnMaxImageBytes, fault::kBnSectorCheck,
         "a wrong check pair"},
        {laid_out({.sectors = {0, 2}, .signature = 0x1234}), kBnMaxImageBytes, fault::kCatalogue,
         "no catalogue"},
        {plain, 2 * kSectorSize, fault::kBnImageLength, "an image longer than allowed"},
        {{}, kBnMaxImageBytes, fault::kBnFraming, "empty"},
        {cut(big, big.size() / 2), kBnMaxImageBytes, fault::kBnFraming, "cut inside a record"},
        {cut(big, big.size() - 3), kBnMaxImageBytes, fault::kBnFraming,
         "cut inside the catalogue record"},
        {cut(odd, 150), kBnMaxImageBytes, fault::kBnFraming, "only the header record"},
        {flipped(odd, odd.size() / 2), kBnMaxImageBytes, fault::kBnSectorCheck,
         "a flipped byte of data"},
        {flipped(odd, 2), kBnMaxImageBytes, fault::kBnHeaderCheck, "a flipped byte of the header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Fixture f;
        write_bytes(f.in, c.file);
        const BnDecodeOptions options{.max_image_bytes = c.max_image};
        const auto whole = decode_bn(c.file, options);
        // Pins the buffer decoder to the expected fault first; comparing the two decoders alone
        // would pass if both were wrong in the same way. A decoded file has an empty fault.
        ASSERT_EQ(whole.fault(), c.fault);
        InputFile in(f.in);
        const BnFileResult r = decode_bn_file(in, in.size(), f.out, options, {});
        if (!whole.ok()) {
            EXPECT_EQ(r.fault, whole.fault());
            EXPECT_FALSE(f.out_exists());
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.fault << r.write_error;
        EXPECT_EQ(read_bytes(f.out), whole->image);
        EXPECT_EQ(r.image_bytes, whole->image.size());
        EXPECT_EQ(r.software_id, whole->software_id);
        EXPECT_EQ(r.check_value, whole->check_value);
        EXPECT_EQ(r.image_length, whole->image_length);
        EXPECT_EQ(r.catalogue.entries.size(), whole->catalogue.entries.size());
    }
}

// The stop callback answers true from its first call. Both directions have to report the stop and
// leave the three old bytes of the target alone.
TEST(BnFileCodec, AStopLeavesTheOldTargetAsItWas) {
    Fixture f;
    const Bytes image = image_of(40 * kSectorSize);
    write_bytes(f.in, encode_bn(image, kId, seeded(1)).value());
    write_bytes(f.out, {'o', 'l', 'd'});
    InputFile bn(f.in);
    const BnFileResult decoded = decode_bn_file(bn, bn.size(), f.out, {}, [] { return true; });
    EXPECT_TRUE(decoded.stopped);
    write_bytes(f.in, image);
    InputFile plain(f.in);
    const BnFileResult encoded =
        encode_bn_file(plain, plain.size(), f.out, kId, seeded(1), [] { return true; });
    EXPECT_TRUE(encoded.stopped);
    EXPECT_EQ(read_bytes(f.out), (Bytes{'o', 'l', 'd'}));
    // Two entries, `in` and `out`: an unfinished output under another name would make it three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir.path()), {}), 2);
}

TEST(BnFileCodec, AnOutputThatCannotBeMadeIsAWriteError) {
    Fixture f;
    const Bytes image = image_of(3 * kSectorSize);
    write_bytes(f.in, image);
    InputFile in(f.in);
    // The folder `no` doesn't exist, so the target can't be created. The system's reason goes in
    // write_error, and `fault` stays empty because the image itself is fine.
    const BnFileResult r =
        encode_bn_file(in, in.size(), f.dir.path() + "no/x.bn", kId, seeded(1), {});
    EXPECT_TRUE(r.fault.empty());
    EXPECT_EQ(r.write_error, "No such file or directory");
}

}  // namespace
}  // namespace kadexa::files
