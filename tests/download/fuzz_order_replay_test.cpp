// Replays every seed of the order-reply fuzz corpus through the fuzz target's own body.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/order_harness.h"

namespace kadexa::fuzz {
namespace {

namespace fs = std::filesystem;

TEST(FuzzOrderReplay, EverySeedKeepsTheTargetsProperties) {
    std::size_t seeds = 0;
    for (const auto& f :
         fs::directory_iterator(fs::path(KADEXA_SOURCE_DIR) / "fuzz" / "corpus" / "order_reply")) {
        SCOPED_TRACE(f.path().filename().string());
        std::ifstream in(f.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        order_reply_one(bytes.data(), bytes.size());
        ++seeds;
    }
    EXPECT_GT(seeds, 0u);
}

}  // namespace
}  // namespace kadexa::fuzz
