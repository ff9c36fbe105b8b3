// Identification, line settings, presence check and leave, for every generation.
#include <gtest/gtest.h>

#include "sim_bench.h"

namespace kadexa::sim::testing {
namespace {

struct IdentifyCase {
    int generation;
    std::optional<std::uint8_t> type;
    std::optional<std::uint8_t> expected_type;  // none: generation I's 9-byte payload
    std::optional<std::uint32_t> size;          // 4-byte extension
    const char* why;
};

// Rows with no configured type check the default that the card fills in, and the others check that
// a configured type comes back unchanged. Type 0x00 is a real value here, not "none": it still
// takes its byte, so that answer is 12 bytes long.
constexpr IdentifyCase kIdentifyCases[] = {
    {1, std::nullopt, std::nullopt, std::nullopt, "generation I: n = 9, no type byte"},
    {2, std::nullopt, 0x80, std::nullopt, "generation II 8 MB by default"},
    {2, 0x81, 0x81, std::nullopt, "generation II 16 MB"},
    {3, std::nullopt, 0x82, std::nullopt, "generation III 64 MB by default"},
    {3, 0x83, 0x83, std::nullopt, "generation III 32 MB"},
    {3, 0x84, 0x84, std::nullopt, "generation III 16 MB"},
    {3, 0x85, 0x85, std::nullopt, "generation III 128 MB"},
    {4, std::nullopt, 0x89, std::nullopt, "generation IV 1 GB by default"},
    {4, 0x8A, 0x8A, std::nullopt, "generation IV 4 GB"},
    {4, 0x8B, 0x8B, std::nullopt, "generation IV 4 GB, other type"},
    {5, std::nullopt, 0x8C, 8000, "generation V carries its unit count"},
    {6, std::nullopt, 0x8D, 32768, "generation VI carries its 32-bit unit count"},
    {6, 0x7F, 0x7F, 32768, "generation VI test unit"},
    {3, 0x00, 0x00, std::nullopt, "a card that is not configured"},
    {4, 0x99, 0x99, std::nullopt, "a type the host does not know"},
};

TEST(Identify, FramePerGenerationAndType) {
    for (const auto& c : kIdentifyCases) {
        SCOPED_TRACE(c.why);
        Config config = card_config(c.generation, c.type);
        config.aux = {0x12, 0x34, 0x56, 0x78};
        config.serial = {0x00, 0x01, 0x2C, 0x5A};
        Bench bench(config);
        const Bytes answer = bench.identify();
        // n counts the command byte, the eight bytes of aux and serial, and the type if there is
        // one. The size extension is not counted, so generations V and VI still start with 0x8A.
        const std::size_t n = c.expected_type ? 10 : 9;
        // The 2 stands for the length byte and the checksum, the 6 for those plus the size. This
        // has to be an ASSERT, because the fixed indexes below would run past a shorter answer.
        ASSERT_EQ(answer.size(), n + (c.size ? 6 : 2));
        EXPECT_EQ(answer[0], 0x80 | n);
        EXPECT_EQ(answer[1], 0xC0);
        EXPECT_EQ(Bytes(answer.begin() + 2, answer.begin() + 10),
                  (Bytes{0x12, 0x34, 0x56, 0x78, 0x00, 0x01, 0x2C, 0x5A}));
        if (c.expected_type) {
            EXPECT_EQ(answer[10], *c.expected_type);
        }
        if (c.size) {
            // The size is sent high byte first, so 8000 arrives as 00 00 1F 40. The top byte is
            // widened to unsigned first, since shifting it by 24 as an int could reach the sign
            // bit.
            const std::uint32_t size = static_cast<std::uint32_t>(answer[11]) << 24 |
                                       answer[12] << 16 | answer[13] << 8 | answer[14];
            EXPECT_EQ(size, *c.size);
        }
        // The checksum covers each byte before it, the length byte and the size extension
        // included.
        EXPECT_EQ(answer.back(), sum_of(Bytes(answer.begin(), answer.end() - 1)));
        EXPECT_TRUE(bench.card.identified());
    }
}

TEST(Identify, GenerationFiveAnswerAsOnTheWire) {
    Config config = card_config(5);
    config.aux = {0x00, 0x00, 0x00, 0x01};
    Bench bench(config);
    // The serial is the one card_config supplies, as only aux is set here. The bytes before the
    // last add up to 0x2BD, of which the checksum keeps 0xBD.
    EXPECT_EQ(bench.identify(), (Bytes{0x8A, 0xC0, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x2C, 0x5A,
                                       0x8C, 0x00, 0x00, 0x1F, 0x40, 0xBD}));
}

struct ProbeCase {
    LineConfig line;
    const char* why;
};

// The probe runs at 9600 baud, one stop bit and mark parity. The last three rows change just one
// of these, so each setting is shown to matter by itself.
TEST(Identify, OnlyAtTheProbeSettings) {
    const ProbeCase cases[] = {
        {line(230400, 2, LineParity::None), "the generation's settings are not the probe's"},
        {line(9600, 2, LineParity::Mark), "two stop bits"},
        {line(19200, 1, LineParity::Mark), "another baud rate"},
        {line(9600, 1, LineParity::None), "no parity where the probe uses mark"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Bench bench(card_config(3));
        bench.open(c.line);
        EXPECT_TRUE(bench.exchange({0x80}, 1, 1000).empty());
        EXPECT_FALSE(bench.card.identified());
        // Silence alone could also mean that the byte got lost. The log line shows that the card
        // received it and chose not to answer.
        EXPECT_TRUE(bench.logged("not answering 1 byte"));
    }
}

TEST(Identify, NothingButTheIdentifyByteBeforeIdentification) {
    Bench bench(card_config(2));
    // The line is already set as generation II wants it, so the missing identification is the only
    // reason left for the silence.
    bench.open(generation_settings(2));
    EXPECT_TRUE(bench.exchange(frame({0x70}), 1, 500).empty());
    EXPECT_TRUE(bench.logged("not identified yet"));
}

struct WrongLineCase {
    int generation;
    LineConfig line;
    const char* why;
};

// Each row identifies the card properly, then talks to it at settings that do not fit its
// generation. Presence is the probe command because it is short and changes nothing the test
// depends on.
TEST(Identify, RefusesTheWrongSettingsAfterIdentification) {
    const WrongLineCase cases[] = {
        {1, line(230400, 2, LineParity::None), "generation I runs at 115200"},
        {2, line(115200, 2, LineParity::Mark), "generation II runs at 230400"},
        {2, line(230400, 2, LineParity::None), "generation II uses mark parity"},
        {3, line(230400, 1, LineParity::None), "two stop bits after identification"},
        {5, line(9600, 1, LineParity::Mark), "still at the probe settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Bench bench(card_config(c.generation));
        bench.identify();
        bench.open(c.line);
        // The frame is 0x80 plus a count of 1, the command 0x70, and the sum 0x81 + 0x70 = 0xF1.
        // The answer below is built alike: 0x81 + 0xB0 = 0x131, sent as 0x31.
        EXPECT_TRUE(bench.exchange({0x81, 0x70, 0xF1}, 1, 500).empty());
        EXPECT_TRUE(bench.logged("not answering 3 bytes"));
        // Going back to the right settings without a new identify must be enough: bytes heard at
        // wrong settings do not cost the card its identification.
        bench.open(generation_settings(c.generation));
        EXPECT_EQ(bench.exchange({0x81, 0x70, 0xF1}, 3, 500), (Bytes{0x81, 0xB0, 0x31}));
    }
}

// A host whose parity cannot be determined gets the benefit of the doubt, both at the probe and
// afterwards. Baud rate and stop bits are the correct ones here, and a known wrong parity is still
// refused, as the test above shows.
TEST(Identify, UnknownParityIsNotHeldAgainstTheHost) {
    Bench bench(card_config(2));
    bench.open(line(9600, 1, LineParity::Unknown));
    ASSERT_FALSE(bench.exchange({0x80}, 1, 1000).empty());
    bench.open(line(230400, 2, LineParity::Unknown));
    EXPECT_EQ(bench.exchange({0x81, 0x70, 0xF1}, 3, 500), (Bytes{0x81, 0xB0, 0x31}));
}

TEST(PresenceAndLeave, FramedPresenceAndLeaveOfGenerationsOneToFive) {
    for (int generation = 1; generation <= 5; ++generation) {
        SCOPED_TRACE(generation);
        Bench bench(card_config(generation));
        bench.identify();
        EXPECT_EQ(bench.exchange({0x81, 0x70, 0xF1}, 3, 500), (Bytes{0x81, 0xB0, 0x31}));
        // 0x81 + 0x90 = 0x111 gives the checksum 0x11. With no answer to wait for, the host can
        // only tell that the leave worked from the silence that follows.
        EXPECT_TRUE(bench.exchange({0x81, 0x90, 0x11}, 1, 300).empty()) << "leave has no answer";
        EXPECT_FALSE(bench.card.identified());
        // The same frame that was answered two exchanges ago now gets nothing, until identify has
        // run again.
        EXPECT_TRUE(bench.exchange({0x81, 0x70, 0xF1}, 1, 500).empty());
        bench.identify();
        EXPECT_EQ(bench.exchange({0x81, 0x70, 0xF1}, 3, 500), (Bytes{0x81, 0xB0, 0x31}));
    }
}

// 0xF2 is one more than the correct sum 0xF1, so nothing but the checksum can be the cause of the
// refusal.
TEST(PresenceAndLeave, PresenceWithABadChecksumIsIgnored) {
    for (int generation : {2, 4}) {
        SCOPED_TRACE(generation);
        Bench bench(card_config(generation));
        bench.identify();
        EXPECT_TRUE(bench.exchange({0x81, 0x70, 0xF2}, 1, 500).empty());
        EXPECT_TRUE(bench.logged("wrong checksum"));
    }
}

TEST(PresenceAndLeave, GenerationSixCommandMode) {
    Bench bench(card_config(6));
    bench.identify();
    // 0xAA enters command mode and 0x5A confirms it. From here on presence needs a leading 0x02,
    // which counts in the sum: 0x02 + 0x81 + 0x70 = 0xF3.
    EXPECT_EQ(bench.exchange({0xAA}, 1), Bytes{0x5A});
    EXPECT_TRUE(bench.card.command_mode());
    EXPECT_EQ(bench.exchange({0x02, 0x81, 0x70, 0xF3}, 3, 500), (Bytes{0x81, 0xB0, 0x31}));
    EXPECT_TRUE(bench.exchange({0x81, 0x70, 0xF1}, 1, 500).empty())
        << "the plain presence frame is not a command-mode command";

    // Only the last guard byte differs from the valid leave command further down. A refused leave
    // must keep the card in command mode.
    EXPECT_TRUE(bench.exchange({0x05, 0xFF, 0x4B, 0x44, 0x58, 0x37}, 1, 500).empty());
    EXPECT_TRUE(bench.logged("wrong guard word"));
    EXPECT_TRUE(bench.card.command_mode());
    EXPECT_TRUE(bench.exchange({0xFF}, 1, 500).empty()) << "a stray 0xFF cannot leave";
    // The refused bytes must not linger in the card's input, or they would be taken as the start
    // of this command.
    EXPECT_EQ(bench.exchange({0x02, 0x81, 0x70, 0xF3}, 3, 500), (Bytes{0x81, 0xB0, 0x31}));

    EXPECT_EQ(bench.exchange({0x05, 0xFF, 0x4B, 0x44, 0x58, 0x36}, 1), Bytes{0x5A});
    EXPECT_FALSE(bench.card.command_mode());
    EXPECT_FALSE(bench.card.identified());
}

// Identify also has to work as a way back when the host does not know which mode the card is in.
// The plain presence frame, refused in command mode, proves the change.
TEST(PresenceAndLeave, IdentifyLeavesCommandMode) {
    Bench bench(card_config(6));
    bench.identify();
    ASSERT_EQ(bench.exchange({0xAA}, 1), Bytes{0x5A});
    bench.identify();
    EXPECT_FALSE(bench.card.command_mode());
    EXPECT_EQ(bench.exchange({0x81, 0x70, 0xF1}, 3, 500), (Bytes{0x81, 0xB0, 0x31}));
}

}  // namespace
}  // namespace kadexa::sim::testing
