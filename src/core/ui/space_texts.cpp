// The space figures of the file manager on the window's state: used and free space of the
// card, and the space the selected IN rows require.
#include "core/ui/list_rows.h"
#include "core/ui/space_figures.h"
#include "core/window/tform_main.h"

namespace kadexa {

// Generation VI counts its own units: the data space less the free chain.
std::uint32_t TForm_MAIN::Function_TotalUseSpace() const {
    if (Device_Generation == Generation::KDX6) {
        const std::uint64_t tables = std::uint64_t{KDX6_N_dirTable} + KDX6_N_AllocationTable;
        const std::uint64_t data = KDX6_N_max > tables ? KDX6_N_max - tables : 0;
        return static_cast<std::uint32_t>(data > KDX6_Free_Units() ? data - KDX6_Free_Units() : 0);
    }
    return ui::total_use_space(ShowItems_OUT);
}

std::uint32_t TForm_MAIN::Function_FreeSpace() const {
    if (Device_Generation == Generation::KDX6) return KDX6_Free_Units();
    return ui::free_space(Device_SectorCount, Function_TotalUseSpace());
}

std::uint32_t TForm_MAIN::Function_TotalSelectSpace() const {
    return ui::total_select_space(ShowItems_IN, ui::selected_keys(ListView_FAT_IN));
}

}  // namespace kadexa
