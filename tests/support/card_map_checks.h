// The card map's invariant for tests: runs in order from sector 0, none empty, covering every
// sector of the card once, and neighbours of different owners.
#pragma once

#include <gtest/gtest.h>

#include "core/catalogue/card_map.h"

namespace kadexa::test {

inline void expect_covers_once(const catalogue::CardMap& map) {
    std::uint64_t next = 0;
    for (std::size_t i = 0; i < map.runs.size(); ++i) {
        const catalogue::MapRun& r = map.runs[i];
        SCOPED_TRACE("run " + std::to_string(i));
        EXPECT_EQ(r.start, next);
        EXPECT_GT(r.sectors, 0u);
        if (i > 0) {
            catalogue::MapRun prev = map.runs[i - 1];
            prev.start = r.start;
            prev.sectors = r.sectors;
            EXPECT_NE(prev, r) << "two neighbours of one owner";
        }
        next = std::uint64_t{r.start} + r.sectors;
    }
    EXPECT_EQ(next, map.sectors);
}

}  // namespace kadexa::test
