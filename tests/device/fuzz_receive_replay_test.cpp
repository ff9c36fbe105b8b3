// Replays the receive-path fuzz seeds through the fuzz target's own body: detection and a
// sector read against those device bytes, with the same properties checked on every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/receive_harness.h"

namespace kadexa::fuzz {
namespace {

namespace fs = std::filesystem;

const fs::path kSeeds = fs::path(KADEXA_SOURCE_DIR) / "fuzz" / "corpus" / "receive";

std::vector<std::uint8_t> read_seed(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FuzzReceiveReplay, EverySeedKeepsTheReceiveProperties) {
    std::size_t seeds = 0;
    for (const auto& f : fs::directory_iterator(kSeeds)) {
        SCOPED_TRACE(f.path().filename().string());
        const auto bytes = read_seed(f.path());
        receive_one(bytes.data(), bytes.size());
        ++seeds;
    }
    EXPECT_GT(seeds, 10u);
}

// The seeds must reach where they are meant to, or the fuzzer starts from nothing.
TEST(FuzzReceiveReplay, SeedsReachTheirPlaces) {
    struct Case {
        const char* seed;
        bool connected, read;
        const char* why;
    };
    constexpr Case cases[] = {
        {"gen1_identify.rx", false, false,
         "a framed generation I answer; the catalogue read after it goes unanswered"},
        {"gen2_identify.rx", false, false, "generation II, the same"},
        {"gen3_read.rx", true, true, "generation III, its catalogue and a whole sector"},
        {"gen3_short_block.rx", true, false, "a block cut short fails the read"},
        {"gen4_identify.rx", true, true,
         "generation IV: no valid table, so the sector is unmapped and reads blank"},
        {"gen5_identify.rx", true, true, "generation V with its size, the same"},
        {"unknown_type.rx", false, false, "an unknown type"},
        {"gen1_fragment.rx", false, false, "two bytes naming generation I are no answer"},
        {"type_missing.rx", false, false, "the type byte missing"},
        {"oversize.rx", false, false, "more than the receive buffer holds"},
        {"gen1_bad_sum.rx", false, false, "a generation I frame with a wrong sum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto bytes = read_seed(kSeeds / c.seed);
        ASSERT_FALSE(bytes.empty()) << c.seed;
        const ReceiveOutcome o = receive_one(bytes.data(), bytes.size());
        EXPECT_EQ(o.connected, c.connected);
        EXPECT_EQ(o.read, c.read);
    }
}

}  // namespace
}  // namespace kadexa::fuzz
