// Stand-in until the generation-6 file system: its table reads at detection read nothing
// and succeed and the renewal does nothing; the layout numbers are stored and logged.
#include <cstdio>

#include "core/fs6/layout.h"
#include "core/tform_main.h"

namespace kadexa {

namespace {

std::string hex8(std::uint32_t v) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

}  // namespace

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

// Needed already by the unit commands; the card's sector count is the aligned size. Each
// number is logged under its name.
void TForm_MAIN::KDX6_Decide_parameters() {
    KDX6_N_max = Device_UnitCount6;
    const fs6::Layout l = fs6::layout_for(KDX6_N_max);
    KDX6_N_max_alligned64KB = l.aligned;
    KDX6_N_AllocationTable = l.allocation_units;
    KDX6_N_dirTable = l.dir_units;
    KDX6_N_MaxFileDirItems = l.dir_items;
    Device_SectorCount = l.aligned;
    Memo1.add("KDX6_N_max= " + hex8(KDX6_N_max));
    Memo1.add("KDX6_N_max_alligned64KB= " + hex8(KDX6_N_max_alligned64KB));
    Memo1.add("KDX6_N_AllocationTable= " + hex8(KDX6_N_AllocationTable));
    Memo1.add("KDX6_N_dirTable= " + std::to_string(KDX6_N_dirTable));
    Memo1.add("KDX6_N_MaxFileDirItems= " + std::to_string(KDX6_N_MaxFileDirItems));
}

}  // namespace kadexa
