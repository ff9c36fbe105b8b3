// Keeping and putting back the catalogue state of a mapped programming run.
#include "core/catalogue/mapped_run_rollback.h"

#include <algorithm>
#include <utility>

namespace kadexa::catalogue {

MappedRunStart remember_run_start(const CatalogueState& state) {
    // The values follow the field order of MappedRunStart; reordering its fields means reordering
    // this list.
    return {state.FatHeader_OUT, state.FatData_OUT, state.NewMark_OUT, state.Mapping_Table,
            state.Sector_Used};
}

void restore_run_start(CatalogueState& state, MappedRunStart start) {
    const std::size_t n = std::min(start.used.size(), state.Sector_Used.size());
    // Must come before Sector_Used is overwritten below, as it merges in the marks set during the
    // run.
    for (std::size_t p = 0; p < n; ++p) start.used[p] |= state.Sector_Used[p];
    state.FatHeader_OUT = start.header;
    state.FatData_OUT = std::move(start.entries);
    state.NewMark_OUT = std::move(start.marks);
    state.Mapping_Table = std::move(start.table);
    state.Sector_Used = std::move(start.used);
    // The restored table names the sectors retired during the run again; left in the list,
    // take_for_write could hand them out.
    state.Retired_Sectors.clear();
}

}  // namespace kadexa::catalogue
