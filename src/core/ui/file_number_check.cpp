// file_number_limited_check: the per-folder file count of an install, on the lists' items and
// the IN list's selection, with one box for every folder that would hold too many.
#include "core/app/message_ids.h"
#include "core/ui/file_limits.h"
#include "core/ui/list_rows.h"
#include "core/window/tform_main.h"

namespace kadexa {

bool TForm_MAIN::file_number_limited_check() {
    if (ShowItems_OUT.empty() || TreeView_FAT_IN.selected_index() < 0) return false;
    const auto over =
        ui::folders_over_limit(ShowItems_OUT, ShowItems_IN, ui::selected_keys(ListView_FAT_IN));
    for (const std::vector<std::string>& path : over)
        dialogs.message_box(BoxKind::Information, "Kadexa",
                            Msg_A(msg::kFolderFull) + ui::folder_limit_suffix(path),
                            BoxButtons::Ok);
    return !over.empty();
}

}  // namespace kadexa
