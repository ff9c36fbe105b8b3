/*
 * Works out which physical sectors are in use, from the table alone or from the catalogue entries
 * as well, and lists the mappings that point past the card. Physical numbers up to and including
 * sector_count count as on the card in all of these. The functions change none of their inputs;
 * pruning returns a new table together with the use bytes that match it.
 */
#include "core/catalogue/mapping_usage.h"

#include <algorithm>
#include <cstdio>

namespace kadexa::catalogue {

namespace {

// The highest logical sector looked at: the table has no entry past 65535.
std::uint32_t last_logical(std::uint32_t sector_count) {
    return std::min<std::uint32_t>(sector_count, kMappingEntries - 1);
}

bool on_card(std::uint16_t p, std::uint32_t sector_count) {
    return p != kUnmapped && p <= sector_count;
}

}  // namespace

SectorUse sector_use_from_table(const MappingTable& table, std::uint32_t sector_count) {
    SectorUse used(kMappingEntries, 0);
    // The end is exclusive here, unlike in the findings and the pruning: with a count of 5,
    // entries 0..4 are read, though physical sector 5 can still be marked.
    const std::uint32_t n_end = std::min<std::uint32_t>(sector_count, table.size());
    for (std::uint32_t n = 0; n < n_end; ++n) {
        if (on_card(table[n], sector_count)) used[table[n]] = 1;
    }
    return used;
}

std::vector<MappingFinding> mapping_findings(const MappingTable& table,
                                             std::uint32_t sector_count) {
    std::vector<MappingFinding> out;
    if (table.size() < kMappingEntries) return out;
    for (std::uint32_t n = 0; n <= last_logical(sector_count); ++n) {
        const std::uint16_t p = table[n];
        if (p != kUnmapped && p > sector_count) out.push_back({n, p});
    }
    return out;
}

std::string mapping_finding_text(const MappingFinding& f) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "MAPPING TABLE! logical %04X -> physical %04X is past the card",
                  f.logical, f.physical);
    return buf;
}

PrunedMapping prune_mapping_table(const MappingTable& table, std::span<const KDX_FatData> entries,
                                  std::uint32_t sector_count) {
    PrunedMapping out{table, SectorUse(kMappingEntries, 0)};
    out.table.resize(kMappingEntries, kUnmapped);
    for (const KDX_FatData& e : entries) {
        if (e.Kind == 0) continue;
        const std::uint32_t count = std::min<std::uint32_t>(e.Sectors, kMappingEntries);
        for (std::uint32_t k = 0; k < count; ++k) {
            // The cast wraps the logical number, so Start FFFF with k = 1 reads entry 0.
            const std::uint16_t p = out.table[static_cast<std::uint16_t>(e.Start + k)];
            if (on_card(p, sector_count)) out.used[p] = 1;
        }
    }
    // Runs only after every entry has marked its sectors, since clearing earlier would lose
    // mappings still to be looked up. An unmapped entry finds a zero byte, because on_card never
    // lets kUnmapped be marked, and simply stays unmapped.
    for (std::uint32_t n = 0; n <= last_logical(sector_count); ++n) {
        if (out.used[out.table[n]] == 0) out.table[n] = kUnmapped;
    }
    return out;
}

}  // namespace kadexa::catalogue
