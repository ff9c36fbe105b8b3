// Stand-in until the generation-6 file system: its table reads at detection read nothing
// and succeed, the renewal does nothing, and the layout numbers are stored without their
// log lines.
#include "core/fs6/layout.h"
#include "core/tform_main.h"

namespace kadexa {

bool TForm_MAIN::KDX6_Read_alloc_table() {
    return true;
}

bool TForm_MAIN::KDX6_Function_ReadFAT() {
    return true;
}

bool TForm_MAIN::KDX6_Match_check_free_space() {
    return true;
}

// The file-system renewal detection offers when a read above fails.
void TForm_MAIN::Button_ReInitializeClick() {}

// Needed already by the unit commands; the card's sector count is the aligned size.
void TForm_MAIN::KDX6_Decide_parameters() {
    KDX6_N_max = Device_UnitCount6;
    const fs6::Layout l = fs6::layout_for(KDX6_N_max);
    KDX6_N_max_alligned64KB = l.aligned;
    KDX6_N_AllocationTable = l.allocation_units;
    KDX6_N_dirTable = l.dir_units;
    KDX6_N_MaxFileDirItems = l.dir_items;
    Device_SectorCount = l.aligned;
}

}  // namespace kadexa
