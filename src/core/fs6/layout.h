// The layout numbers of a generation-6 card from its unit count: where the allocation table
// and the directory table lie and how many entries they hold. Pure.
// Example: layout_for(32768) == {.aligned = 49152, .allocation_units = 3, .dir_units = 12,
//                                .dir_items = 3072}
#pragma once

#include <cstdint>

namespace kadexa::fs6 {

struct Layout {
    std::uint32_t aligned = 0;           // KDX6_N_max_alligned64KB
    std::uint32_t allocation_units = 0;  // KDX6_N_AllocationTable
    std::uint32_t dir_units = 0;         // KDX6_N_dirTable
    std::uint32_t dir_items = 0;         // KDX6_N_MaxFileDirItems

    friend bool operator==(const Layout&, const Layout&) = default;
};

// The card's units plus two, rounded up to whole allocation-table units of 16384 entries.
Layout layout_for(std::uint32_t n_max);

}  // namespace kadexa::fs6
