// Filling a software list with the rows of the folder selected in its tree, and drawing the
// OUT rows that are not on the card yet in red bold.
#include <memory>

#include "core/ui/folder_list.h"
#include "core/ui/list_rows.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

bool item_is_new(const TForm_MAIN& form, std::size_t k) {
    const ui::FAT_ShowItem& item = form.ShowItems_OUT[k];
    return item.IndexCount > 0 && form.NewMark_OUT[item.Index[0]] != 0;
}

// The folder node selected in the view, or nothing when the tree is empty or none is selected.
std::optional<std::size_t> selected_folder(const TreeView& view, const ui::FolderTree& tree) {
    const int i = view.selected_index();
    if (i < 0) return std::nullopt;
    const long data = view.nodes[static_cast<std::size_t>(i)].data;
    if (data < 0 || static_cast<std::size_t>(data) >= tree.nodes.size()) return std::nullopt;
    return static_cast<std::size_t>(data);
}

}  // namespace

void TForm_MAIN::TreeView_FAT_OUTChange() {
    ListView_FAT_OUT.clear();
    const auto folder = selected_folder(TreeView_FAT_OUT, Folders_OUT);
    if (!folder) return;
    const std::size_t n = ShowItems_OUT.size();
    const auto marks = std::make_unique<bool[]>(n);
    for (std::size_t k = 0; k < n; ++k) marks[k] = item_is_new(*this, k);
    ui::show_rows(
        ListView_FAT_OUT,
        ui::folder_rows(ShowItems_OUT, Folders_OUT, *folder,
                        {.is_new = std::span<const bool>(marks.get(), n), .split_new = true}));
    ListView_FAT_OUTAdvancedCustomDrawItem();
}

void TForm_MAIN::TreeView_FAT_INChange() {
    ListView_FAT_IN.clear();
    const auto folder = selected_folder(TreeView_FAT_IN, Folders_IN);
    if (!folder) return;
    ui::show_rows(ListView_FAT_IN, ui::folder_rows(ShowItems_IN, Folders_IN, *folder));
}

void TForm_MAIN::ListView_FAT_OUTAdvancedCustomDrawItem() {
    for (ListItem& row : ListView_FAT_OUT.items) {
        bool is_new = false;
        const std::string key = ui::row_key(row);
        for (std::size_t k : ui::items_of_rows(ShowItems_OUT, std::span(&key, 1)))
            is_new = is_new || item_is_new(*this, k);
        row.font_colour = is_new ? kRed : kBlack;
        row.bold = is_new;
    }
}

}  // namespace kadexa
