// Packing checked against a plain model on many generated catalogues: every group keeps its
// physical sectors in order, entry 1 stays, and the groups end up back to back below the top
// of the logical space, so the free space is one block above the system software.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "core/catalogue/catalogue_checks.h"
#include "core/catalogue/logical_packing.h"
#include "core/catalogue/mapping_usage.h"
#include "support/card_image_builder.h"

namespace kadexa::catalogue {
namespace {

struct Generated {
    std::vector<KDX_FatData> entries;
    MappingTable table;
    std::uint32_t sector_count = 0;
};

// A system entry at 0 and up to six groups (some of two entries sharing a Start) at random
// places with gaps, in shuffled slot order; logical sectors map to scattered physical ones.
Generated generate(std::mt19937& rng) {
    Generated g;
    g.sector_count = std::uniform_int_distribution<std::uint32_t>(64, 400)(rng);
    const std::uint32_t system = std::uniform_int_distribution<std::uint32_t>(2, 8)(rng);
    std::vector<KDX_FatData> others;
    std::uint32_t at = system;
    const int groups = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int k = 0; k < groups; ++k) {
        at += std::uniform_int_distribution<std::uint32_t>(0, 10)(rng);
        const std::uint32_t n = std::uniform_int_distribution<std::uint32_t>(1, 6)(rng);
        if (at + n > g.sector_count) break;
        others.push_back(test::fat_entry(2, "G" + std::to_string(k), at, n));
        if (rng() % 3 == 0) others.push_back(test::fat_entry(2, "H" + std::to_string(k), at, n));
        at += n;
    }
    std::shuffle(others.begin(), others.end(), rng);
    g.entries.push_back(test::fat_entry(2, "SYSTEM", 0, system));
    g.entries.insert(g.entries.end(), others.begin(), others.end());

    g.table = fresh_mapping_table();
    std::vector<std::uint16_t> physical(g.sector_count);
    for (std::uint32_t p = 0; p < g.sector_count; ++p) physical[p] = static_cast<std::uint16_t>(p);
    std::shuffle(physical.begin(), physical.end(), rng);
    std::uint32_t next = 0;
    for (const KDX_FatData& e : g.entries) {
        for (std::uint32_t k = 0; k < e.Sectors; ++k) {
            if (g.table[e.Start + k] == kUnmapped) g.table[e.Start + k] = physical[next++];
        }
    }
    return g;
}

TEST(LogicalPackingModel, GroupsKeepTheirSectorsAndCloseUpBelowTheTop) {
    std::mt19937 rng(20261221);
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        const Generated g = generate(rng);
        ASSERT_TRUE(check_catalogue_entries(g.entries, g.sector_count).empty());
        const PackedSpace p = pack_logical_space(g.entries, g.table, g.sector_count);

        // The model: groups by old Start, highest first, placed back to back from the top.
        std::map<std::uint32_t, std::uint32_t, std::greater<>> groups;  // old Start -> length
        for (std::size_t i = 1; i < g.entries.size(); ++i) {
            groups[g.entries[i].Start] = std::max(groups[g.entries[i].Start], g.entries[i].Sectors);
        }
        std::map<std::uint32_t, std::uint32_t> new_start;
        std::uint32_t top = g.sector_count;
        for (const auto& [start, length] : groups) new_start[start] = top -= length;

        ASSERT_EQ(p.entries.size(), g.entries.size());
        EXPECT_EQ(p.entries[0], g.entries[0]);
        for (std::size_t i = 1; i < g.entries.size(); ++i) {
            const KDX_FatData& before = g.entries[i];
            const KDX_FatData& after = p.entries[i];
            EXPECT_EQ(after.Start, new_start[before.Start]) << i;
            for (std::uint32_t k = 0; k < before.Sectors; ++k) {
                EXPECT_EQ(p.table[after.Start + k], g.table[before.Start + k]);
            }
        }
        for (std::uint32_t s = 0; s < g.entries[0].Sectors; ++s) EXPECT_EQ(p.table[s], g.table[s]);
        // Nothing else stays mapped: the free space between system and groups is unmapped.
        for (std::uint32_t s = g.entries[0].Sectors; s < top; ++s) EXPECT_EQ(p.table[s], kUnmapped);
        // What the catalogue uses is what it used before: pruning changes nothing more.
        EXPECT_EQ(prune_mapping_table(p.table, p.entries, g.sector_count).table, p.table);
    }
}

}  // namespace
}  // namespace kadexa::catalogue
