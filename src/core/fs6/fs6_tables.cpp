// Sizing and entry access of the in-memory generation-6 tables.
#include "core/fs6/fs6_tables.h"

namespace kadexa::fs6 {

// Sizes the in-memory tables from the card's layout, and flags the allocation-table unit of an
// entry changed through set_uat so that a writer can skip clean units.
bool mountable(std::uint32_t n, const Layout& l) {
    return l.dir_items <= kMaxDirItems && l.dir_items > 1 &&
           std::uint64_t{l.dir_units} + l.allocation_units < n;
}

Tables make_tables(std::uint32_t n) {
    Tables t;
    t.N = n;
    t.layout = layout_for(n);
    t.UnitAllocTable.assign(t.layout.aligned, 0);
    t.UAT_Dirty.assign(t.layout.allocation_units, 0);
    t.Dir.assign(t.layout.dir_items, KDX6_DirTable{});
    return t;
}

void set_uat(Tables& t, std::uint32_t u, std::uint32_t v) {
    t.UnitAllocTable[u] = v;
    // Entry 16383 belongs to unit 0, entry 16384 to unit 1.
    t.UAT_Dirty[u / kUatEntriesPerUnit] = 1;
}

}  // namespace kadexa::fs6
