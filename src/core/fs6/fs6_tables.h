// The two generation-6 tables held in memory: the unit allocation table with its per-unit
// dirty flags and the directory nodes, sized from the card's layout. Pure.
// Example: Tables t = make_tables(32768); set_uat(t, 5, 6); t.UAT_Dirty[0] == 1
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/fs6/dir_entry.h"
#include "core/fs6/layout.h"

namespace kadexa::fs6 {

// The most directory nodes memory holds; a card needing more is not mounted.
inline constexpr std::uint32_t kMaxDirItems = 131072;
inline constexpr std::uint32_t kUatEntriesPerUnit = 16384;
// Node IDs are 16 bits on the card: entries past this one cannot be linked.
inline constexpr std::uint32_t kMaxLinkableID = 0xFFFF;

struct Tables {
    std::uint32_t N = 0;  // units of the card
    Layout layout;
    std::vector<std::uint32_t> UnitAllocTable;  // A entries
    std::vector<std::uint8_t> UAT_Dirty;        // one per UAT unit
    std::vector<KDX6_DirTable> Dir;             // M nodes, 0 = the root
    // The first broken link an operation met (empty while the tables hold together); the
    // operation failed without changing anything.
    std::string fault;

    std::uint32_t D() const { return layout.dir_units; }
    std::uint32_t T() const { return layout.allocation_units; }
    std::uint32_t M() const { return static_cast<std::uint32_t>(Dir.size()); }
    // Units a file or the free space may hold: between the directory and the UAT.
    bool is_data_unit(std::uint32_t u) const { return u >= D() && u + T() < N; }
    KDX6_DirTable& root() { return Dir[0]; }
    const KDX6_DirTable& root() const { return Dir[0]; }
};

// Whether a card of n units fits in memory and leaves room for data: M at most 131,072 and
// the directory and the UAT inside the card.
bool mountable(std::uint32_t n, const Layout& l);

// Empty tables of the card's size; only for a mountable card.
Tables make_tables(std::uint32_t n);

// Entry u := v, its UAT unit marked dirty; u must lie below A.
void set_uat(Tables& t, std::uint32_t u, std::uint32_t v);

}  // namespace kadexa::fs6
