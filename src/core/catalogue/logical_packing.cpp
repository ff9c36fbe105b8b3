#include "core/catalogue/logical_packing.h"

#include <algorithm>
#include <optional>

namespace kadexa::catalogue {

namespace {

using Entries = std::vector<KDX_FatData>;

// The group's length: the largest Sectors of the used entries starting at start.
std::uint32_t group_sectors(const Entries& e, std::uint32_t start) {
    std::uint32_t n = 0;
    for (const KDX_FatData& x : e) {
        if (x.Kind != 0 && x.Start == start) n = std::max(n, x.Sectors);
    }
    return n;
}

// The used entry with the largest Start below limit (the highest slot among equals), or the
// first with the largest Start overall when limit is empty.
std::optional<std::size_t> highest_below(const Entries& e, std::optional<std::uint32_t> limit) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (e[i].Kind == 0 || (limit && e[i].Start >= *limit)) continue;
        const bool better =
            !best || e[i].Start > e[*best].Start || (limit && e[i].Start == e[*best].Start);
        if (better) best = i;
    }
    return best;
}

void move_group(Entries& e, MappingTable& t, std::uint32_t from, std::uint32_t to,
                std::uint32_t sector_count) {
    const std::uint32_t n = group_sectors(e, from);
    if (to <= from || std::uint64_t{to} + n > std::min<std::uint64_t>(sector_count, t.size())) {
        return;
    }
    for (std::uint32_t k = n; k-- > 0;) {
        t[to + k] = t[from + k];
        t[from + k] = kUnmapped;
    }
    for (KDX_FatData& x : e) {
        if (x.Kind != 0 && x.Start == from) x.Start = to;
    }
}

}  // namespace

PackedSpace pack_logical_space(std::span<const KDX_FatData> entries, const MappingTable& table,
                               std::uint32_t sector_count) {
    PackedSpace out{Entries(entries.begin(), entries.end()), table};
    out.table.resize(kMappingEntries, kUnmapped);
    Entries& e = out.entries;
    if (e.empty()) return out;
    const std::uint32_t system_start = e[0].Start;
    auto fixed = [&](std::size_t i) { return i == 0 || e[i].Start == system_start; };

    std::optional<std::size_t> cur = highest_below(e, std::nullopt);
    bool first = true;
    // Each pass goes to a strictly lower Start, so there are at most as many passes as entries.
    for (std::size_t pass = 0; cur && pass <= e.size(); ++pass) {
        if (fixed(*cur)) break;
        const std::optional<std::size_t> prev = highest_below(e, e[*cur].Start);
        if (first) {
            first = false;
            const std::uint32_t n = group_sectors(e, e[*cur].Start);
            if (std::uint64_t{e[*cur].Start} + n < sector_count) {
                move_group(e, out.table, e[*cur].Start, sector_count - n, sector_count);
            }
        }
        if (!prev) break;
        const std::uint32_t n = group_sectors(e, e[*prev].Start);
        if (std::uint64_t{e[*prev].Start} + n < e[*cur].Start) {
            if (fixed(*prev)) break;
            move_group(e, out.table, e[*prev].Start, e[*cur].Start - n, sector_count);
        }
        cur = prev;
    }
    return out;
}

}  // namespace kadexa::catalogue
