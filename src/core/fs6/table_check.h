// The consistency check of the generation-6 tables: the free space count, every unit chain
// against its count, loops, units in two chains, and the directory tree. Pure and bounded by
// the table sizes, so any table is checked in finite time.
// Example: const TableCheck c = check_tables(t); if (!c.sound()) report(c.findings);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/fs6/fs6_tables.h"

namespace kadexa::fs6 {

struct FreeCount {
    std::uint32_t count = 0;  // units counted along the free chain
    bool overflow = false;    // it passed the card's units (a loop)
    bool broken = false;      // a link past the card stopped it
};

// The free chain from FreeUnitHead (0 = empty) until a link of 0.
FreeCount count_free_units(const Tables& t);

enum class FindingKind { free_count, chain_length, link, cycle, shared_unit, tree, lost_units };

struct Finding {
    FindingKind kind;
    std::string text;
};

struct TableCheck {
    FreeCount free;
    std::uint32_t free_expected = 0;  // the root's FreeUnitCount
    std::uint32_t files = 0;          // file nodes reached from the root
    std::vector<Finding> findings;
    bool sound() const { return findings.empty(); }
};

TableCheck check_tables(const Tables& t);

// The catalogue's overlaps on generation VI: the units that lie in two chains, one text each.
// A chain is no run of units, so files whose first unit and count span another's are sound.
std::vector<std::string> shared_unit_texts(const Tables& t);

// The name of a finding's kind, for machine-readable output.
const char* finding_kind_name(FindingKind k);

}  // namespace kadexa::fs6
