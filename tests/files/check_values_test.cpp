// Check pair, image check value and the record key.
#include "core/app/check_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/hex_text.h"
#include "core/files/bn_key.h"

namespace kadexa::files {
namespace {

// Takes the characters as raw bytes, without a terminating zero, which would otherwise count in
// the check values.
std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(CheckValues, AbcGivesTheDocumentedValues) {
    EXPECT_EQ(image_check_value(bytes("abc")), 0x2C64);
    EXPECT_EQ(hex_text(image_check_value(bytes("abc")), 4), "2C64");
    // The pair is the byte sum and the XOR: 0x61 + 0x62 + 0x63 = 0x126, kept as 0x26, and 0x61 ^
    // 0x62 ^ 0x63 = 0x60.
    EXPECT_EQ(check_pair(bytes("abc")), (CheckPair{0x26, 0x60}));
    EXPECT_EQ(image_check_value({}), 0x0000);
}

TEST(CheckValues, PairOfLongRunsMatchesByteByByte) {
    // Lengths around the word and lane-block boundaries of the fast path.
    for (const std::size_t n : {std::size_t{7}, std::size_t{8}, std::size_t{2047},
                                std::size_t{2048}, std::size_t{2049}, std::size_t{65536 + 3}}) {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> data(n);
        std::uint8_t sum = 0, xr = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Values run from 0xF9 to 0xFF, so two of them already overflow a byte. Partial sums
            // held too long in a narrow lane would lose their carry here, where small values would
            // hide it.
            data[i] = static_cast<std::uint8_t>(0xFF - (i * 37) % 7);
            sum = static_cast<std::uint8_t>(sum + data[i]);
            xr ^= data[i];
        }
        EXPECT_EQ(check_pair(data), (CheckPair{sum, xr}));
    }
}

TEST(CheckValues, RunsAddUpToTheWholeImage) {
    // Positions keep counting across runs and wrap past 256.
    std::vector<std::uint8_t> image(1000);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 31);
    std::fill(image.begin() + 300, image.begin() + 700, 0xFF);
    ImageCheck c;
    // The runs cover positions 0 to 299, 300 to 699 and 700 to 999. add_repeated has to move the
    // position on by 400, or the last run would be weighed as if it started at 300.
    c.add(std::span(image).first(300));
    c.add_repeated(0xFF, 400);
    c.add(std::span(image).subspan(700));
    EXPECT_EQ(c.value(), image_check_value(image));
}

TEST(CheckValues, LongBlankRunsMatchByteByByteFromAnyPosition) {
    // Long enough for the 256-position table, and around it; odd start positions too.
    for (const std::uint64_t n : {std::uint64_t{255}, std::uint64_t{1} << 17,
                                  (std::uint64_t{1} << 17) + 257, std::uint64_t{300001}}) {
        // The lead moves the blank run to start at position 0, 1 or 131, so a table lined up to
        // position 0 alone would fail.
        for (const std::size_t lead : {std::size_t{0}, std::size_t{1}, std::size_t{131}}) {
            SCOPED_TRACE(std::to_string(n) + " after " + std::to_string(lead));
            std::vector<std::uint8_t> bytes(lead + n, 0xFF);
            for (std::size_t i = 0; i < lead; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13);
            ImageCheck c;
            c.add(std::span(bytes).first(lead));
            c.add_repeated(0xFF, n);
            // The reference adds one byte per call, which keeps it off the path for long runs.
            ImageCheck byte_by_byte;
            for (const std::uint8_t b : bytes) byte_by_byte.add(std::span(&b, 1));
            EXPECT_EQ(c.value(), byte_by_byte.value());
        }
    }
}

// The image check value as written down: one byte and one position at a time.
std::uint16_t plain_image_check(std::span<const std::uint8_t> bytes) {
    unsigned s = 0, x = 0, p = 0;
    for (const std::uint8_t b : bytes) {
        ++p;
        s = (s + b + p) % 256;
        x = ((x ^ b) + p) % 256;
    }
    return static_cast<std::uint16_t>(s * 256 + x);
}

TEST(CheckValues, ImageCheckMatchesThePlainComputationAtOddSizesAndSplits) {
    // Sizes around the 64-byte blocks and the 256-position wrap, split at odd places so that
    // runs start inside a block.
    std::vector<std::uint8_t> data(70001);
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : data) {
        seed = seed * 1103515245 + 12345;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    for (const std::size_t n :
         {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{255},
          std::size_t{257}, std::size_t{4099}, std::size_t{70001}}) {
        for (const std::size_t split :
             {std::size_t{0}, std::size_t{1}, std::size_t{37}, std::size_t{64}, std::size_t{193}}) {
            SCOPED_TRACE(std::to_string(n) + " split at " + std::to_string(split));
            const auto run = std::span(data).first(n);
            const std::size_t cut = std::min(split, n);
            ImageCheck c;
            c.add(run.first(cut));
            c.add(run.subspan(cut));
            EXPECT_EQ(c.value(), plain_image_check(run));
            EXPECT_EQ(image_check_value(run), plain_image_check(run));
        }
    }
    // Every byte value at every bit of the chain: all-0x00, all-0xFF and alternating runs.
    for (const std::uint8_t fill : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x80}}) {
        SCOPED_TRACE(int{fill});
        std::vector<std::uint8_t> same(1000, fill);
        for (std::size_t i = 0; i < same.size(); i += 3) same[i] ^= 0x7F;
        EXPECT_EQ(image_check_value(same), plain_image_check(same));
    }
}

TEST(BnKey, EveryWriterKeyRoundTripsEveryByte) {
    for (unsigned r = 1; r <= 6; ++r) {
        // Covers the 6 x 14 = 84 keys in the writer's range.
        for (unsigned k = 1; k <= 14; ++k) {
            const std::uint8_t key = make_key(r, k);
            // 259 bytes: the word-wide path and a tail of three single bytes.
            std::array<std::uint8_t, 259> plain, stored, back;
            // 97 is odd, so the first 256 indexes give each byte value once; the last three repeat
            // 0, 97 and 194.
            for (unsigned b = 0; b < plain.size(); ++b)
                plain[b] = static_cast<std::uint8_t>(b * 97);
            scramble_run(plain.data(), stored.data(), plain.size(), key);
            unscramble_run(stored.data(), back.data(), stored.size(), key);
            ASSERT_EQ(back, plain) << "r=" << r << " k=" << k;
            // The round trip alone would pass if both run functions did nothing, so each stored
            // byte is also held against the single-byte functions.
            for (unsigned b = 0; b < plain.size(); ++b) {
                ASSERT_EQ(stored[b], scramble_byte(plain[b], key));
                ASSERT_EQ(unscramble_byte(stored[b], key), plain[b]);
            }
        }
    }
}

TEST(BnKey, StoredBytesFollowTheRotationAndOffset) {
    struct Case {
        const char* why;
        std::uint8_t key, stored, plain;
    };
    // Reading subtracts k and then rotates left by r. Key 0x41 takes stored 0x03 to 0x02 and, four
    // places round, to 0x20. Key 0x03 takes 0x01 below zero to 0xFE. Rotations 0 and 8 and offset
    // 0 lie outside the writer's range, but the reader handles them too.
    constexpr Case cases[] = {
        {"r 1: subtract k, rotate left once", 0x12, 0x02, 0x00},
        {"r 1 carries the low bit to the top", 0x10, 0x80, 0x01},
        {"r 4 swaps the nibbles", 0x41, 0x03, 0x20},
        {"r 0 only subtracts k", 0x05, 0x47, 0x42},
        {"r 8 is no rotation", 0x85, 0x47, 0x42},
        {"k wraps below zero", 0x03, 0x01, 0xFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(unscramble_byte(c.stored, c.key), c.plain);
        // A run of one byte must agree with the single-byte function.
        std::uint8_t run = 0;
        unscramble_run(&c.stored, &run, 1, c.key);
        EXPECT_EQ(run, c.plain);
    }
}

}  // namespace
}  // namespace kadexa::files
