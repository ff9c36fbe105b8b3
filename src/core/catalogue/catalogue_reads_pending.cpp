// Stand-ins for the catalogue reads detection calls, waiting for the catalogue subsystem
// (mapping table, FAT sector) and the generation-6 file system to replace them. Each reads
// nothing from the card and succeeds; with no catalogue to fill yet, a detected cartridge is
// connected with an empty software list and usable for sector work. None reports anything.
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

// The file-system renewal detection offers when a generation-6 read fails; not reached
// while the reads above cannot fail.
void TForm_MAIN::Backup_KDX5_System_file() {}

void TForm_MAIN::Button_ReInitializeClick() {}

// The layout numbers of a generation-6 card from its size, needed already by the unit
// commands; the card's sector count is the size with the allocation table, rounded up to
// whole table units. The file-system subsystem takes it over with its log lines.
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
