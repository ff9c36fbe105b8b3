// The catalogue reads detection calls, until the catalogue and generation-6 file-system
// readers take their place: each succeeds with an empty catalogue, so a detected cartridge
// is connected and usable for sector work.
#include "core/tform_main.h"

namespace kadexa {

bool TForm_MAIN::Function_Read_MAPPING_TABLE() {
    return true;
}

bool TForm_MAIN::Function_ReadFAT() {
    return true;
}

bool TForm_MAIN::KDX6_Read_alloc_table() {
    return true;
}

bool TForm_MAIN::KDX6_Function_ReadFAT() {
    return true;
}

bool TForm_MAIN::KDX6_Match_check_free_space() {
    return true;
}

void TForm_MAIN::Backup_KDX5_System_file() {}

void TForm_MAIN::Button_ReInitializeClick() {}

// The layout numbers of a generation-6 card from its size; the card's sector count is the
// size with the allocation table, rounded up to whole table units.
void TForm_MAIN::KDX6_Decide_parameters() {
    constexpr std::uint32_t kEntriesPerUnit = 16384;
    const std::uint64_t n = KDX6_N_max;
    const std::uint64_t a = (n + 2 + kEntriesPerUnit - 1) / kEntriesPerUnit * kEntriesPerUnit;
    KDX6_N_max_alligned64KB = static_cast<std::uint32_t>(a);
    KDX6_N_AllocationTable = static_cast<std::uint32_t>(a / kEntriesPerUnit);
    KDX6_N_dirTable = 4 * KDX6_N_AllocationTable;
    KDX6_N_MaxFileDirItems = 1024 * KDX6_N_AllocationTable;
    Device_SectorCount = KDX6_N_max_alligned64KB;
}

}  // namespace kadexa
