// The end of every generation-6 change on the card: the allocation table, then the directory
// table (whose write clears the nodes' dirty marks); and the free units the lists count.
#include "core/window/tform_main.h"

namespace kadexa {

bool TForm_MAIN::KDX6_Write_Both_Tables() {
    const bool was_busy = Operation_Busy;
    Operation_Busy = true;
    // A directory written over an allocation table that failed would list units the card
    // may count as free.
    const bool ok = KDX6_update_alloc_table() && KDX6_Write_FAT_Central_Directory_Table();
    Operation_Busy = was_busy;
    return ok;
}

std::uint32_t TForm_MAIN::KDX6_Free_Units() const {
    return KDX6_Tables.Dir.empty() ? 0 : KDX6_Tables.root().FreeUnitCount;
}

}  // namespace kadexa
