// Dropping items from the IN list without installing them: their slots are freed and the IN
// view rebuilt; the next clean-up compacts FatData_IN.
#include "core/ui/folder_list.h"
#include "core/ui/in_cleanup.h"
#include "core/ui/list_rows.h"
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::Button_DeleteINClick() {
    if (ListView_FAT_IN.selected_count() == 0) ui::select_all(ListView_FAT_IN, true);
    if (ListView_FAT_IN.selected_count() == 0) return;
    const auto keys = ui::selected_keys(ListView_FAT_IN);
    for (std::size_t k : ui::items_of_rows(ShowItems_IN, keys)) {
        const ui::FAT_ShowItem& item = ShowItems_IN[k];
        for (std::int32_t j = 0;
             j < item.IndexCount && j < static_cast<std::int32_t>(ui::kMaxGroup); ++j) {
            const std::uint16_t slot = item.Index[static_cast<std::size_t>(j)];
            if (slot >= 1 && slot <= ui::kInstallMarks) FatData_IN[slot].Kind = 0;
        }
    }
    ItemFAT_IN();
}

}  // namespace kadexa
