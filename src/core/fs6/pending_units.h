// The units the next generation-6 commit will write, known before it writes them: the data
// units of the files still to be programmed and the table units that changed. Pure.
// Example: for (std::uint32_t u : fs6::table_units_to_write(t)) keep(u);
#pragma once

#include <cstdint>
#include <vector>

#include "core/fs6/fs6_tables.h"

namespace kadexa::fs6 {

// Each DataDirty file's chain in the order the programming run walks the tree; a chain is
// followed only through data units, as the run follows it.
[[nodiscard]] std::vector<std::uint32_t> data_units_to_program(const Tables& t);

// The dirty allocation-table units, then the directory units holding a changed node: the
// order the two tables are written in.
[[nodiscard]] std::vector<std::uint32_t> table_units_to_write(const Tables& t);

}  // namespace kadexa::fs6
