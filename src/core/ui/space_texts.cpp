// The space figures of the file manager on the window's state: used and free space of the
// card, and the space the selected IN rows require.
#include "core/tform_main.h"
#include "core/ui/list_rows.h"
#include "core/ui/space_figures.h"

namespace kadexa {

std::uint32_t TForm_MAIN::Function_TotalUseSpace() const {
    return ui::total_use_space(ShowItems_OUT);
}

std::uint32_t TForm_MAIN::Function_FreeSpace() const {
    return ui::free_space(Device_SectorCount, Function_TotalUseSpace());
}

std::uint32_t TForm_MAIN::Function_TotalSelectSpace() const {
    return ui::total_select_space(ShowItems_IN, ui::selected_keys(ListView_FAT_IN));
}

}  // namespace kadexa
