// The units a generation-6 commit is about to write, walked as the run and the table writes
// walk them.
#include "core/fs6/pending_units.h"

#include <algorithm>

namespace kadexa::fs6 {

namespace {

void add_chain(const Tables& t, const KDX6_DirTable& node, std::vector<std::uint32_t>& out) {
    std::uint32_t u = node.FirstUnit;
    for (std::uint32_t i = 0; i < node.UnitCount; ++i) {
        if (i > 0) {
            if (u >= t.UnitAllocTable.size()) return;
            u = t.UnitAllocTable[u];
        }
        if (!t.is_data_unit(u)) return;
        out.push_back(u);
    }
}

}  // namespace

std::vector<std::uint32_t> data_units_to_program(const Tables& t) {
    std::vector<std::uint32_t> units;
    const std::uint32_t m = t.M();
    std::vector<std::uint8_t> visited(m, 0);
    std::vector<std::uint32_t> stack{0};
    while (!stack.empty()) {
        const std::uint32_t x = stack.back();
        stack.pop_back();
        if (x >= m || visited[x] != 0) continue;
        visited[x] = 1;
        const KDX6_DirTable& e = t.Dir[x];
        if (kind_of(e) == kFile && e.DataDirty != 0) add_chain(t, e, units);
        if (e.NextID != 0) stack.push_back(e.NextID);
        if (kind_of(e) != kFile && e.FirstChild != 0) stack.push_back(e.FirstChild);
    }
    return units;
}

std::vector<std::uint32_t> table_units_to_write(const Tables& t) {
    std::vector<std::uint32_t> units;
    const std::uint32_t uat_units =
        std::min<std::uint32_t>(t.T(), static_cast<std::uint32_t>(t.UAT_Dirty.size()));
    if (!t.UnitAllocTable.empty())
        for (std::uint32_t k = 0; k < uat_units; ++k)
            if (t.UAT_Dirty[k] != 0) units.push_back(t.N + k - t.T());
    if (t.Dir.empty()) return units;
    const std::size_t m = std::min<std::size_t>(t.M(), std::size_t{t.D()} * kEntriesPerDirUnit);
    for (std::size_t e = 0; e < m; ++e) {
        const KDX6_DirTable& node = t.Dir[e];
        const auto u = static_cast<std::uint32_t>(e / kEntriesPerDirUnit);
        if ((node.DataDirty || node.EntryDirty) && (units.empty() || units.back() != u))
            units.push_back(u);
    }
    return units;
}

}  // namespace kadexa::fs6
