// What a programming run of a mapped card changes in memory before the card holds it: the
// working catalogue and the mapping table, kept at the start of the run and put back after a
// failed one. Example: auto start = remember_run_start(form); ... restore_run_start(form, start);
#pragma once

#include <cstdint>
#include <vector>

#include "core/catalogue/catalogue_state.h"

namespace kadexa::catalogue {

struct MappedRunStart {
    KDX_FatHeader header;
    SlotArray<KDX_FatData> entries;
    SlotArray<std::uint8_t> marks;
    std::vector<std::uint16_t> table;
    std::vector<std::uint8_t> used;
};

[[nodiscard]] MappedRunStart remember_run_start(const CatalogueState& state);

// After a failed run the card still reads through its old table: the working catalogue and
// the table become what they were, so that a new run writes the same again. Every physical
// sector in use before or during the run stays in use, since a table the run may have left
// on the card can name it.
void restore_run_start(CatalogueState& state, MappedRunStart start);

}  // namespace kadexa::catalogue
