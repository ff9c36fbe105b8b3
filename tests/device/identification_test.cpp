// The identification table, one row per cartridge kind, and the serial-number display.
#include "core/device/identification.h"

#include <gtest/gtest.h>

namespace kadexa {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The last four bytes, 00 01 2C 5A, are also the ordinary number in the serial display test.
const Bytes kId = {0x00, 0x00, 0x00, 0x07, 0x00, 0x01, 0x2C, 0x5A};

// A framed identify answer: length, 0xC0, ID, [type], [4 extension bytes], sum.
Bytes answer(std::optional<std::uint8_t> type, std::optional<std::uint32_t> ext = {}) {
    Bytes a;
    a.reserve(16);
    // The low bits count the bytes after this one up to the type: 0xC0 and eight ID bytes make 9,
    // a type makes 10, giving 0x89 or 0x8A. The extension and the sum are not counted, so an
    // answer with a size still starts with 0x8A.
    a.push_back(static_cast<std::uint8_t>(0x80 | (type ? 10 : 9)));
    a.push_back(0xC0);
    for (auto b : kId) a.push_back(b);
    if (type) a.push_back(*type);
    if (ext)
        for (int s = 24; s >= 0; s -= 8) a.push_back(static_cast<std::uint8_t>(*ext >> s));
    // The sum is taken modulo 256 and includes the length byte. Without a type it is 0x89 + 0xC0 +
    // 0x8E for the ID = 0x1D7, so 0xD7 is appended.
    std::uint8_t sum = 0;
    for (auto b : a) sum = static_cast<std::uint8_t>(sum + b);
    a.push_back(sum);
    return a;
}

struct Row {
    Bytes answer;
    std::uint8_t generation;
    int baud;
    Parity parity;
    std::uint32_t sectors;
    bool two_chips;
    std::uint16_t map_a, map_b, first_a, last_a;
    const char* first_line;
    const char* why;
};

TEST(IdentifyCartridge, EveryRowOfTheTable) {
    // The flash sizes follow from 64 KB sectors: 128 of them are 8 MB. Generation V with 8000
    // units expects 8000 - 32 = 7968 sectors and the map sectors 7998 and 7999, its last two
    // units. For generation VI, 32768 + 256 = 33024 gives 33022 and 33023 in the same way. With
    // 60000 the sum 60256 is not used: 59998 and 59999 are the last two of 60000.
    const Row rows[] = {
        {answer(std::nullopt), 0, 115200, Parity::None, 128, true, 0, 0, 0, 0, "Hardware: Kadexa I",
         "11-byte answer without a type byte"},
        {answer(0x80), 1, 230400, Parity::Mark, 128, false, 0, 0, 0, 0, "Hardware: Kadexa II",
         "8 MB generation II"},
        {answer(0x81), 1, 230400, Parity::Mark, 256, true, 0, 0, 0, 0, "Hardware: Kadexa II",
         "16 MB generation II on two chips"},
        {answer(0x82), 2, 230400, Parity::None, 1024, false, 0, 0, 0, 0, "Hardware: Kadexa III",
         "64 MB generation III"},
        {answer(0x83), 2, 230400, Parity::None, 512, false, 0, 0, 0, 0, "Hardware: Kadexa III",
         "32 MB"},
        {answer(0x84), 2, 230400, Parity::None, 256, false, 0, 0, 0, 0, "Hardware: Kadexa III",
         "16 MB"},
        {answer(0x85), 2, 230400, Parity::None, 2048, false, 0, 0, 0, 0, "Hardware: Kadexa III",
         "128 MB"},
        {answer(0x89), 3, 230400, Parity::None, 14999, false, 15000, 15001, 0, 0,
         "Hardware: Kadexa IV", "small generation IV"},
        {answer(0x8A), 3, 230400, Parity::None, 59999, false, 60000, 60001, 0, 0,
         "Hardware: Kadexa IV", "large generation IV"},
        {answer(0x8B), 3, 230400, Parity::None, 59999, false, 60000, 60001, 0, 0,
         "Hardware: Kadexa IV", "type 0x8B is the large card too"},
        {answer(0x8C, 0x1F40), 4, 230400, Parity::None, 7968, false, 7998, 7999, 7992, 7998,
         "Hardware: Kadexa V", "generation V of 8000 units"},
        {answer(0x7F, 0x1F40), 6, 230400, Parity::None, 7968, false, 7998, 7999, 7992, 7998,
         "Hardware: Kadexa VI_test", "the VI test card sizes like generation V"},
        {answer(0x8D, 32768), 6, 230400, Parity::None, 1, false, 33022, 33023, 0, 33022,
         "Step1, USB detect on device the KDX_ID = KDX_V600", "generation VI, V = N + 256"},
        {answer(0x8D, 60000), 6, 230400, Parity::None, 1, false, 59998, 59999, 0, 59998,
         "Step1, USB detect on device the KDX_ID = KDX_V600", "generation VI with V >= 60000"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        const Identification id = identify_cartridge(r.answer, 2);
        EXPECT_EQ(id.fault, "");
        EXPECT_EQ(id.generation, Generation{r.generation});
        EXPECT_EQ(id.line.baud, r.baud);
        EXPECT_EQ(id.line.parity, r.parity);
        EXPECT_EQ(id.line.stop_bits, 2);
        EXPECT_EQ(id.sector_count, r.sectors);
        EXPECT_EQ(id.two_chips, r.two_chips);
        EXPECT_EQ(id.map_sector_a, r.map_a);
        EXPECT_EQ(id.map_sector_b, r.map_b);
        EXPECT_EQ(id.map_first_a, r.first_a);
        EXPECT_EQ(id.map_last_a, r.last_a);
        ASSERT_FALSE(id.memo_lines.empty());
        EXPECT_EQ(id.memo_lines.front(), r.first_line);
        EXPECT_EQ(id.memo_lines.back(), "") << "each group ends with an empty line";
    }
}

TEST(IdentifyCartridge, SizesAndLinesShownInTheLog) {
    EXPECT_EQ(identify_cartridge(answer(0x82), 2).memo_lines,
              (std::vector<std::string>{"Hardware: Kadexa III", "Total space:64MB",
                                        "ONE CHIP FLASH INSIDE", ""}));
    EXPECT_EQ(identify_cartridge(answer(std::nullopt), 2).memo_lines,
              (std::vector<std::string>{"Hardware: Kadexa I", "Total space: 8MB",
                                        "TWO CHIP FLASH INSIDE", ""}));
    EXPECT_EQ(identify_cartridge(answer(0x8D, 100), 2).memo_lines,
              (std::vector<std::string>{"Step1, USB detect on device the KDX_ID = KDX_V600",
                                        "KDX_HW := KDXT600", "Hardware: Kadexa VI", ""}));
    const auto gen5 = identify_cartridge(answer(0x8C, 0x1F40), 2);
    EXPECT_EQ(gen5.unit_count, 0x1F40);
    // The b range lies one above the a range at both ends: 7992 to 7998 becomes 7993 to 7999.
    EXPECT_EQ(gen5.map_first_b, 7993);
    EXPECT_EQ(gen5.map_last_b, 7999);
    EXPECT_TRUE(identify_cartridge(answer(0x7F, 0x1F40), 2).send_command_mode);
    const auto gen6 = identify_cartridge(answer(0x8D, 32768), 2);
    EXPECT_TRUE(gen6.gen6_parameters);
    // The size is kept as sent, without the 256 that goes into the map sectors.
    EXPECT_EQ(gen6.unit_count6, 32768u);
}

TEST(IdentifyCartridge, FaultsForUnknownUnconfiguredAndCorruptAnswers) {
    struct Case {
        Bytes answer;
        std::uint8_t edition;
        const char* fault;
        const char* why;
    };
    Bytes cut = answer(0x8C, 0x1F40);
    // Twelve bytes hold everything the length byte promises, which ends at byte 11, plus one of
    // the four size bytes. The fault must therefore come from the missing size and not from the
    // length check.
    cut.resize(12);
    // Size limits are tested at both ends. 32 units would leave 32 - 32 = 0 sectors for generation
    // V, and adding 256 to 0xFFFFFFFF in 32 bits would wrap round to 255.
    const Case cases[] = {
        {answer(0x00), 2, "0003", "type 0: not configured"},
        {answer(0x00), 0, "", "edition 0 takes type 0 for 0x84"},
        {answer(0x86), 2, "0001", "a type nobody knows"},
        {answer(0x8C, 32), 2, "0001", "generation V too small for its table pairs"},
        {cut, 2, "0001", "generation V without its size"},
        {answer(0x8D, 0), 2, "0001", "generation VI of size 0"},
        {answer(0x8D, 0xFFFFFFFF), 2, "0001", "generation VI size beyond any card"},
        {{0x8A, 0xC0}, 2, "0001", "length byte promises more than arrived"},
        {{}, 2, "0001", "nothing at all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(identify_cartridge(c.answer, c.edition).fault, c.fault);
    }
    // The generation is filled in even though this answer carries fault 0003.
    EXPECT_EQ(identify_cartridge(answer(0x00), 2).generation, Generation::KDX3);
    EXPECT_EQ(identify_cartridge(answer(0x00), 0).sector_count, 256u);
}

TEST(IdentifyCartridge, AnAnswerCutBeforeItsLastDeclaredByteNamesNoGeneration) {
    struct Case {
        Bytes answer;
        std::size_t kept;
        const char* why;
    };
    // kept includes the length byte, so 0x89 needs 10 bytes and 0x8A needs 11; the second and
    // third rows are each one short. The last row is long enough but has 0x00 where 0xC0 belongs.
    const Case cases[] = {
        {answer(std::nullopt), 2, "generation I: length and 0xC0 only"},
        {answer(std::nullopt), 9, "generation I: the last ID byte missing"},
        {answer(0x84), 10, "generation III: the type byte missing"},
        {answer(0x8A), 5, "generation IV: cut inside the ID"},
        {{0x89, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 11, "no identify reply byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Bytes cut(c.answer.begin(), c.answer.begin() + static_cast<long>(c.kept));
        EXPECT_FALSE(identify_answer_complete(cut));
        EXPECT_EQ(identify_cartridge(cut, 2).fault, "0001");
        EXPECT_TRUE(identify_cartridge(cut, 2).memo_lines.empty());
    }
    EXPECT_TRUE(identify_answer_complete(answer(std::nullopt)));
    Bytes unsummed = answer(0x84);
    unsummed.pop_back();
    EXPECT_TRUE(identify_answer_complete(unsummed)) << "the sum is not part of the promise";
}

TEST(SerialDisplay, GenerationThreeRangesCarryRrLabels) {
    struct Case {
        std::array<std::uint8_t, 4> sn;
        const char* shown;
        const char* why;
    };
    // In the upper range the number becomes decimal: P is the low 16 bits minus 0x5100 plus 100,
    // shown as two pairs. 0x5494 gives 916 + 100 = 1016, so "10 16", and 0x5FFF gives 3839 + 100 =
    // 3939. In the lower range the digits stay hexadecimal and the second byte is shown as 01. The
    // rows just outside each range guard its limits.
    const Case cases[] = {
        {{0x00, 0x01, 0x51, 0x00}, "RR 00 01 00", "first of the upper range"},
        {{0x00, 0x01, 0x5F, 0xFF}, "RR 00 39 39", "last of the upper range"},
        {{0x00, 0x01, 0x54, 0x94}, "RR 00 10 16", "P = 1016 needs no leading zero"},
        {{0x00, 0x01, 0x51, 0x05}, "RR 00 01 05", "P mod 100 below 10"},
        {{0x00, 0x01, 0x50, 0xFF}, "00 01 50 FF", "just below the upper range"},
        {{0x00, 0x01, 0x60, 0x00}, "00 01 60 00", "just above the upper range"},
        {{0x00, 0x00, 0x2C, 0x00}, "RR 01 2C 00", "first of the lower range"},
        {{0x00, 0x00, 0x2F, 0xFF}, "RR 01 2F FF", "last of the lower range"},
        {{0x00, 0x00, 0x30, 0x00}, "00 00 30 00", "just above the lower range"},
        {{0x00, 0x01, 0x2C, 0x5A}, "00 01 2C 5A", "an ordinary number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(kdx3_serial_display(c.sn), c.shown);
    }
    EXPECT_EQ(hex_bytes_compact(kId), "0000000700012C5A");
}

}  // namespace
}  // namespace kadexa
