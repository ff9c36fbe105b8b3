// Replays the seeds of the generation-6 fuzz targets through the targets' own bodies, and
// checks that the well-formed seeds really read as sound tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/fs6_harnesses.h"

namespace kadexa::fuzz::fs6_targets {
namespace {

namespace fs = std::filesystem;

// Runs the stored fuzz seeds through the fuzz targets' own functions, then decodes chosen seeds
// into tables and checks what uat_check_ok and walk_tree make of them. The folder below this path
// must bear the target's name, since the replay finds each target's seeds by it.
const fs::path kCorpus = fs::path(KADEXA_SOURCE_DIR) / "fuzz" / "corpus";

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> read_seed(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Fs6FuzzReplay, EverySeedKeepsItsTargetsProperties) {
    struct Target {
        const char* name;
        void (*one)(const std::uint8_t*, std::size_t);
    };
    constexpr Target targets[] = {{"fs6_uat_read", uat_read_one},
                                  {"fs6_dir_read", dir_read_one},
                                  {"fs6_tree_walk", tree_walk_one}};
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        std::size_t seeds = 0;
        for (const auto& f : fs::directory_iterator(kCorpus / t.name)) {
            SCOPED_TRACE(f.path().filename().string());
            const auto bytes = read_seed(f.path());
            t.one(bytes.data(), bytes.size());
            ++seeds;
        }
        // An empty seed folder would otherwise pass without running the target once.
        EXPECT_GT(seeds, 0u);
    }
}

// The tables of a seed's directory bytes on a card of 64 units.
Tables dir_seed(const char* name) {
    const auto bytes = read_seed(kCorpus / "fs6_dir_read" / name);
    Tables t = make_tables(64);
    format_uat(t);
    std::vector<std::uint8_t> unit(kUnitBytes, 0);
    // The first two bytes of a seed come before the table bytes and are skipped. The rest of the
    // unit stays zero, so a seed may be shorter than a unit.
    std::copy(bytes.begin() + 2, bytes.end(), unit.begin());
    EXPECT_EQ(decode_dir_unit(unit, 0, t.Dir), DirUnitRead::ok);
    return t;
}

TEST(Fs6FuzzReplay, WellFormedSeedsReadAsTheyShould) {
    const auto uat = read_seed(kCorpus / "fs6_uat_read" / "formatted_64.uat");
    Tables t = make_tables(64);
    ASSERT_TRUE(decode_uat_unit(std::span(uat).subspan(2), 0, t.UnitAllocTable));
    EXPECT_TRUE(uat_check_ok(t.UnitAllocTable));

    // The walk leaves out the root: a formatted table uses two nodes, and only SYSTEM is counted.
    EXPECT_EQ(walk_tree(dir_seed("formatted_64.dir")).nodes.size(), 1u);
    Tables two = dir_seed("two_files.dir");
    // The seed carries directory bytes only, so the allocation table still has its formatted chain
    // and must be changed by hand to agree with the files: 4 leads to 5, 5 and 6 hold 0, and 7
    // leads to 8.
    two.UnitAllocTable[4] = 5;
    two.UnitAllocTable[5] = 0;
    two.UnitAllocTable[6] = 0;
    two.UnitAllocTable[7] = 8;
    two.root().FreeUnitCount = 53;
    EXPECT_TRUE(walk_tree(two).faults.empty());
    EXPECT_EQ(walk_tree(two).nodes.size(), 4u);
    // The walk has to return and report a fault even though the sibling links loop.
    EXPECT_FALSE(walk_tree(dir_seed("sibling_cycle.dir")).faults.empty());
}

}  // namespace
}  // namespace kadexa::fuzz::fs6_targets
