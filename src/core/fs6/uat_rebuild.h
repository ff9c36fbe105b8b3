// The generation-6 allocation table rebuilt from an intact directory: each file's chain as the
// table links it, walked for the file's unit count; everything else from the layout and the
// root. Pure. A cut between the two table writes leaves such a table; the files stay.
// Example: const UatRebuild r = rebuild_uat(t); if (r.ok()) adopt_uat(t, r.entries);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/fs6/fs6_tables.h"

namespace kadexa::fs6 {

// Why a directory does not give a table: each means the directory is not intact.
enum class RebuildRefusal {
    none,
    no_tables,       // nothing read
    tree,            // the directory tree itself is broken
    leaves_card,     // a chain links past the card
    crosses_tables,  // a chain runs into the directory or the allocation table's units
    loops,           // a chain meets its own unit again
    shares_unit,     // a unit lies in two files' chains
    length,          // a file of no units names a first unit, or one of some names none
    free_space,      // the root's free head or count does not fit the units no file holds
};

// A file whose chain ends before its count: a job reused its units for new data before the
// directory was written, so its data are not whole whatever the table says.
struct ShortFile {
    std::uint32_t node = 0;
    std::uint32_t found = 0;  // units the chain still holds
};

struct UatRebuild {
    std::vector<std::uint32_t> entries;  // A entries; empty when refused
    RebuildRefusal refusal = RebuildRefusal::none;
    std::uint32_t node = 0;  // the node whose chain was refused
    std::string why;         // the refusal in words
    std::vector<ShortFile> short_files;
    bool ok() const { return refusal == RebuildRefusal::none; }
};

// The directory and allocation-table chains, every file's units linked in their order and
// ended, the free units chained from the root's FreeUnitHead in increasing order, 0xFFFFFFFF
// past the card, the marker and the check word. A short file's chain is made up to its count
// with the lowest units no file holds, so that the other files and the free space stay sound;
// it is named in short_files.
[[nodiscard]] UatRebuild rebuild_uat(const Tables& t);

// Takes the entries as the table, marking dirty only the UAT units that change; returns
// how many do. The entries must be A long.
std::uint32_t adopt_uat(Tables& t, std::span<const std::uint32_t> entries);

// Whether the tables' allocation table differs from its rebuild, which the directory gives:
// the card can be repaired without losing a file.
[[nodiscard]] bool rebuild_repairs(const Tables& t);

const char* rebuild_refusal_name(RebuildRefusal r);

}  // namespace kadexa::fs6
