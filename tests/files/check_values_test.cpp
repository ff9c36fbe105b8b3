// Check pair, image check value and the record key.
#include "core/files/check_values.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "core/files/bn_key.h"

namespace kadexa::files {
namespace {

std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(CheckValues, AbcGivesTheDocumentedValues) {
    EXPECT_EQ(image_check_value(bytes("abc")), 0x2C64);
    EXPECT_EQ(check_pair(bytes("abc")), (CheckPair{0x26, 0x60}));
    EXPECT_EQ(image_check_value({}), 0x0000);
}

TEST(CheckValues, RunsAddUpToTheWholeImage) {
    // Positions keep counting across runs and wrap past 256.
    std::vector<std::uint8_t> image(1000);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 31);
    std::fill(image.begin() + 300, image.begin() + 700, 0xFF);
    ImageCheck c;
    c.add(std::span(image).first(300));
    c.add_repeated(0xFF, 400);
    c.add(std::span(image).subspan(700));
    EXPECT_EQ(c.value(), image_check_value(image));
}

TEST(BnKey, EveryWriterKeyRoundTripsEveryByte) {
    for (unsigned r = 1; r <= 6; ++r) {
        for (unsigned k = 1; k <= 14; ++k) {
            const std::uint8_t key = make_key(r, k);
            const KeyTable table(key);
            for (unsigned b = 0; b < 256; ++b) {
                const auto plain = static_cast<std::uint8_t>(b);
                ASSERT_EQ(unscramble_byte(scramble_byte(plain, key), key), plain)
                    << "r=" << r << " k=" << k << " b=" << b;
                ASSERT_EQ(table.decode[table.encode[b]], plain);
            }
        }
    }
}

TEST(BnKey, StoredBytesFollowTheRotationAndOffset) {
    struct Case {
        const char* why;
        std::uint8_t key, stored, plain;
    };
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
    }
}

}  // namespace
}  // namespace kadexa::files
