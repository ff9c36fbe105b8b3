// The generation-6 tree as the card's catalogue: every listed file node in walk order with
// its folder path, the walk's error count, and what was wrong with the links and the unit
// chains. The walk is bounded by the table: a link past it is never followed and a node met
// twice (a cycle) stops the walk. Pure; fuzzed over arbitrary tables.
// Example: CatalogueListing l = catalogue_walk(tables, false); if (l.tree_errors > 1) bad();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/catalogue/fat_record.h"
#include "core/fs6/fs6_tables.h"

namespace kadexa::fs6 {

enum class ChainFault { None, Length, PastTable };

// One file's chain walked for its count: the last unit, or a fault, and whether a unit was
// already in another chain.
struct ChainCheck {
    std::uint32_t last_unit = 0;  // 0 on a fault
    ChainFault fault = ChainFault::None;
    bool duplicate = false;
};

// Walks node's chain; seen has one mark per UAT entry and collects the units walked.
[[nodiscard]] ChainCheck check_chain(const Tables& t, std::uint32_t node,
                                     std::vector<std::uint8_t>& seen);

enum class LinkFault { PastTable, Cycle };

struct LinkFinding {
    LinkFault fault;
    std::uint32_t from;  // the node whose link it is
    std::uint32_t to;
};

struct ChainFinding {
    std::uint32_t node;
    ChainCheck check;
};

struct CatalogueListing {
    std::vector<KDX_FatData> entries;  // catalogue entries 1.. in walk order
    std::uint32_t tree_errors = 0;     // 2 or more: the walk stopped on a bad table
    std::vector<LinkFinding> links;
    std::vector<ChainFinding> chains;  // only the chains with a fault or a shared unit
};

// hidden_s_only: edition 2, which lists hidden files only when their name begins with "S".
[[nodiscard]] CatalogueListing catalogue_walk(const Tables& t, bool hidden_s_only);

// The catalogue entry of a file node in the folder path.
[[nodiscard]] KDX_FatData file_entry(const KDX6_DirTable& node, std::uint32_t id,
                                     const std::string& path);

// Units the DataDirty files of the subtree at node hold (node, its children, its siblings).
[[nodiscard]] std::uint64_t dirty_units(const Tables& t, std::uint32_t node);

}  // namespace kadexa::fs6
