// The mapping table's release and take, model-first: random sequences applied to the real
// operations and to a trivial model (a map and a set), compared after every step; the same
// sequences with rewrites that retire their old sector must succeed exactly as often.
#include "core/catalogue/mapping_allocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace kadexa::catalogue {
namespace {

// The rule in its plainest form: logical -> physical, and the set of sectors in use.
struct Model {
    // The highest physical sector number, inclusive: a card with last 7 has the eight sectors 0 to
    // 7. The real operations get the same number as their last argument.
    std::uint32_t last = 0;
    std::map<std::uint16_t, std::uint16_t> mapped;
    std::set<std::uint32_t> used;

    // Releasing an unmapped logical sector is a no-op. A mapping above last is dropped without
    // touching used, so the set never speaks for sectors the card does not have.
    void release(std::uint16_t logical) {
        const auto it = mapped.find(logical);
        if (it == mapped.end()) return;
        if (it->second <= last) used.erase(it->second);
        mapped.erase(it);
    }
    // Scans upward from 0, so the result is the lowest free sector by construction. A refused take
    // returns before anything is written, which leaves both containers as they were.
    std::optional<std::uint16_t> take(std::uint16_t logical) {
        // The counter is 32 bits wide so that the loop can end when last is 65535; a 16-bit
        // counter would wrap to 0 and never pass the bound.
        for (std::uint32_t p = 0; p <= last && p <= 0xFFFF; ++p) {
            if (p == kUnmapped || used.contains(p)) continue;
            used.insert(p);
            // An older mapping of the same logical sector is overwritten while its sector stays in
            // used. That is the bare take: without a release first, the old sector remains
            // occupied though nothing maps to it.
            mapped[logical] = static_cast<std::uint16_t>(p);
            return static_cast<std::uint16_t>(p);
        }
        return std::nullopt;
    }
};

// Walks the whole real table and the whole use vector, so a stray write anywhere shows up, not
// just one at the sectors the sequence touched. A failing ASSERT leaves only this helper; the
// calling test runs on with the failure recorded.
void expect_same(const CatalogueState& real, const Model& model) {
    for (std::uint32_t l = 0; l < real.Mapping_Table.size(); ++l) {
        const auto it = model.mapped.find(static_cast<std::uint16_t>(l));
        const std::uint16_t want = it == model.mapped.end() ? kUnmapped : it->second;
        ASSERT_EQ(real.Mapping_Table[l], want) << "logical " << l;
    }
    for (std::uint32_t p = 0; p < real.Sector_Used.size(); ++p)
        ASSERT_EQ(real.Sector_Used[p] != 0, model.used.contains(p)) << "physical " << p;
}

// What must hold whatever the sequence: no physical sector behind two logical ones, every
// mapped sector marked, kUnmapped never marked, nothing marked beyond last.
void expect_invariants(const CatalogueState& s, std::uint32_t last) {
    // Collects every mapped physical sector. The first loop uses it to catch duplicates, and the
    // last loop reuses it to show that a retired sector has no mapping left.
    std::set<std::uint16_t> seen;
    for (std::uint32_t l = 0; l < s.Mapping_Table.size(); ++l) {
        const std::uint16_t p = s.Mapping_Table[l];
        if (p == kUnmapped) continue;
        ASSERT_TRUE(seen.insert(p).second) << "physical " << p << " used twice";
        ASSERT_EQ(s.Sector_Used[p], 1) << "mapped physical " << p << " not marked";
    }
    // The use vector has a slot for kUnmapped although that value names no sector. A mark there
    // would mean that a release or take had treated the unmapped value as a real sector number.
    ASSERT_EQ(s.Sector_Used[kUnmapped], 0);
    for (std::uint32_t p = last + 1; p < s.Sector_Used.size(); ++p)
        ASSERT_EQ(s.Sector_Used[p], 0) << "physical " << p << " beyond the card";
    // A retired sector is in between: no logical sector points to it, yet it is still marked, so
    // an ordinary search for a free sector passes it over until free_retired runs.
    for (const std::uint16_t p : s.Retired_Sectors) {
        ASSERT_EQ(s.Sector_Used[p], 1) << "retired physical " << p << " not kept";
        ASSERT_FALSE(seen.contains(p)) << "retired physical " << p << " still mapped";
    }
}

TEST(MappingAllocation, RandomReleaseAndTakeMatchTheModel) {
    struct Case {
        std::uint32_t last;      // Device_SectorCount
        // Together with last this decides whether the card can fill up: 12 logical sectors compete
        // for 8 physical ones in the first case, while 24 have 32 to choose from in the second.
        std::uint16_t logicals;  // logical sectors the sequence picks from
        unsigned steps;
        unsigned seed;
        const char* why;
    };
    constexpr Case cases[] = {
        {7, 12, 4000, 1, "a card smaller than the logical range: full often, takes refused"},
        {31, 24, 4000, 2, "room for every logical sector: rewrites reuse freed sectors"},
        {14999, 200, 3000, 3, "a generation IV card"},
        {0, 3, 500, 4, "a single sector"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both states get the same sequence. In real a rewrite releases the old sector and then
        // takes; in moved it retires the old sector and then calls take_for_write. Only real is
        // compared with the model sector by sector.
        CatalogueState real, moved;
        Model model{c.last, {}, {}};
        // The seed is fixed per case, so a failing step number can be reproduced by running the
        // test again.
        std::mt19937 rng(c.seed);
        // coin gives 0 in one draw out of three. About 1/3 of the steps are therefore plain
        // releases, 4/9 are rewrites (2/3 times 2/3) and 2/9 are bare takes.
        std::uniform_int_distribution<int> pick(0, c.logicals - 1), coin(0, 2);
        for (unsigned step = 0; step < c.steps; ++step) {
            const auto logical = static_cast<std::uint16_t>(pick(rng));
            if (coin(rng) == 0) {
                release_sector(real, logical, c.last);
                release_sector(moved, logical, c.last);
                model.release(logical);
            } else {
                // A rewrite releases first, as the plain rule does; a bare take must leave
                // the old sector marked, as the rule does without the rewrite flag.
                std::optional<std::uint16_t> left;
                // When this draw is 0, left stays empty and neither state gives up its old sector,
                // so take_for_write has no old sector to fall back on.
                if (coin(rng) != 0) {
                    release_sector(real, logical, c.last);
                    model.release(logical);
                    left = retire_sector(moved, logical, c.last);
                }
                const auto got = take_lowest_free(real, logical, c.last);
                const auto want = model.take(logical);
                ASSERT_EQ(got, want) << "step " << step;
                const auto kept = take_for_write(moved, logical, left, c.last);
                // Only success is compared, not the sector: real may take its just-released sector
                // again at once, while moved has to prefer another free one. Retiring must never
                // cost a write that the plain rule would have allowed.
                ASSERT_EQ(kept.has_value(), want.has_value()) << "step " << step;
                // If kept equals left, the card was full and the old sector was used again, so it
                // is mapped and must not be in the retired list.
                if (kept && left && *kept != *left) {
                    ASSERT_TRUE(std::count(moved.Retired_Sectors.begin(),
                                           moved.Retired_Sectors.end(), *left))
                        << "step " << step << ": the old sector is kept";
                }
            }
            // Both draws must be 0, so the retired sectors are freed in about one step out of
            // nine. In between the list grows, which exercises writes that have to fall back on
            // retired sectors.
            if (coin(rng) == 0 && coin(rng) == 0) free_retired(moved, c.last);
            // The checks walk complete tables, so they run every 97th step and once more after the
            // last one, which catches damage done since the previous check.
            if (step % 97 == 0 || step + 1 == c.steps) {
                expect_same(real, model);
                expect_invariants(real, c.last);
                expect_invariants(moved, c.last);
            }
        }
    }
}

TEST(MappingAllocation, EdgesOfTheRule) {
    {
        SCOPED_TRACE("the lowest free sector is taken, even one freed below others in use");
        CatalogueState s;
        // In a new state nothing is marked, so logical 0 to 3 get physical 0 to 3 and l serves as
        // both the argument and the expected result.
        for (std::uint16_t l = 0; l < 4; ++l) ASSERT_EQ(take_lowest_free(s, l, 100), l);
        release_sector(s, 1, 100);
        EXPECT_EQ(s.Sector_Used[1], 0);
        EXPECT_EQ(s.Mapping_Table[1], kUnmapped);
        EXPECT_EQ(take_lowest_free(s, 9, 100), 1);
    }
    {
        SCOPED_TRACE("a full card: nothing taken, nothing changed");
        CatalogueState s;
        // Marks 0 to 5, which is every sector of a card whose last sector is 5.
        std::fill_n(s.Sector_Used.begin(), 6, 1);
        const CatalogueState before = s;
        EXPECT_EQ(take_lowest_free(s, 3, 5), std::nullopt);
        EXPECT_EQ(s.Mapping_Table, before.Mapping_Table);
        EXPECT_EQ(s.Sector_Used, before.Sector_Used);
    }
    {
        SCOPED_TRACE("kUnmapped names no sector and is never taken, even on a large card");
        CatalogueState s;
        // Marks every sector below kUnmapped, so the first unmarked index is kUnmapped itself. The
        // search has to step over it and answer kUnmapped + 1.
        std::fill_n(s.Sector_Used.begin(), kUnmapped, 1);
        EXPECT_EQ(take_lowest_free(s, 2, 65535), kUnmapped + 1);
        EXPECT_EQ(s.Sector_Used[kUnmapped], 0);
    }
    {
        SCOPED_TRACE("a mapping beyond the card, as read from a card, is dropped unmarked");
        CatalogueState s;
        s.Mapping_Table[4] = 200;
        // The mark is set by hand so that a release that ignored the limit of 100 would be seen
        // clearing it.
        s.Sector_Used[200] = 1;
        release_sector(s, 4, 100);
        EXPECT_EQ(s.Mapping_Table[4], kUnmapped);
        EXPECT_EQ(s.Sector_Used[200], 1);
    }
    {
        SCOPED_TRACE("releasing an unmapped sector frees nothing");
        CatalogueState s;
        s.Sector_Used[0] = 1;
        release_sector(s, 7, 65535);
        EXPECT_EQ(s.Sector_Used[0], 1);
        EXPECT_EQ(s.Mapping_Table[7], kUnmapped);
    }
    {
        SCOPED_TRACE("a rewrite with a free sector takes it and keeps the old one retired");
        CatalogueState s;
        for (std::uint16_t l = 0; l < 3; ++l) ASSERT_EQ(take_lowest_free(s, l, 5), l);
        // Sectors 0 to 2 are all still marked after the retire, so the write below gets 3 and not
        // the old sector 1.
        const auto left = retire_sector(s, 1, 5);
        EXPECT_EQ(left, 1);
        EXPECT_EQ(take_for_write(s, 1, left, 5), 3);
        EXPECT_EQ(s.Sector_Used[1], 1);
        EXPECT_EQ(s.Retired_Sectors, std::vector<std::uint16_t>{1});
        free_retired(s, 5);
        EXPECT_EQ(s.Sector_Used[1], 0) << "freed once the table is written";
        EXPECT_TRUE(s.Retired_Sectors.empty());
    }
    {
        SCOPED_TRACE("a full card: its own old sector first, then the lowest retired one");
        CatalogueState s;
        std::fill_n(s.Sector_Used.begin(), 6, 1);
        s.Mapping_Table[2] = 4;
        // The list is deliberately unsorted: 5 stands first, yet logical 7 must get 1. Logical 2
        // had its own sector 4 back before that, and once 5 is gone too, logical 9 gets nothing.
        s.Retired_Sectors = {5, 1};
        const auto left = retire_sector(s, 2, 5);
        EXPECT_EQ(take_for_write(s, 2, left, 5), 4);
        EXPECT_EQ(take_for_write(s, 7, std::nullopt, 5), 1);
        EXPECT_EQ(take_for_write(s, 8, std::nullopt, 5), 5);
        EXPECT_EQ(take_for_write(s, 9, std::nullopt, 5), std::nullopt);
        EXPECT_EQ(s.Mapping_Table[9], kUnmapped);
        EXPECT_TRUE(s.Retired_Sectors.empty());
    }
    {
        SCOPED_TRACE("retiring an unmapped sector or one beyond the card keeps nothing");
        CatalogueState s;
        // The mapping to 200 is dropped although nothing is retired: the caller gets no old sector
        // to reuse, and the table no longer points past sector 100.
        s.Mapping_Table[4] = 200;
        EXPECT_EQ(retire_sector(s, 3, 100), std::nullopt);
        EXPECT_EQ(retire_sector(s, 4, 100), std::nullopt);
        EXPECT_EQ(s.Mapping_Table[4], kUnmapped);
        EXPECT_TRUE(s.Retired_Sectors.empty());
    }
    {
        SCOPED_TRACE("short vectors are never read past their end");
        CatalogueState s;
        // Three slots, all in use, against a last of 65535: the search must stop at the end of the
        // vector and not at last.
        s.Sector_Used.assign(3, 1);
        EXPECT_EQ(take_lowest_free(s, 1, 65535), std::nullopt);
        s.Sector_Used.clear();
        EXPECT_EQ(take_lowest_free(s, 1, 65535), std::nullopt);
        // With no table there is nowhere to record a mapping, so even the offered old sector 2,
        // which is also in the retired list, must not be handed out.
        s.Mapping_Table.clear();
        s.Retired_Sectors = {2};
        release_sector(s, 1, 65535);
        EXPECT_EQ(retire_sector(s, 1, 65535), std::nullopt);
        EXPECT_EQ(take_lowest_free(s, 1, 65535), std::nullopt);
        EXPECT_EQ(take_for_write(s, 1, 2, 65535), std::nullopt);
    }
}

}  // namespace
}  // namespace kadexa::catalogue
