// The print tab's tree and list: the OUT items that are screenshots, grouped into folders as
// the installed software is, the top level limited to "PrintScreen"; and deleting pictures.
#include <algorithm>

#include "core/ui/folder_list.h"
#include "core/ui/folder_view.h"
#include "core/ui/list_rows.h"
#include "core/ui/print_state.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr const char* kPrintFolder = "PrintScreen";

// One screenshot entry in the group is enough to make the whole item a picture.
bool is_picture(const TForm_MAIN& f, const ui::FAT_ShowItem& item) {
    for (std::int32_t j = 0; j < item.IndexCount && j < std::int32_t{ui::kMaxGroup}; ++j) {
        const std::uint16_t s = item.Index[static_cast<std::size_t>(j)];
        // Entry numbers count from 1 up to EntryCount; others are skipped before they can index
        // FatData_OUT.
        if (s < 1 || s > f.FatHeader_OUT.EntryCount) continue;
        const KDX_FatData& e = f.FatData_OUT[s];
        if (e.Kind != 0 && e.PrintFlag != 0) return true;
    }
    return false;
}

std::vector<ui::FAT_ShowItem> picture_items(const TForm_MAIN& f) {
    std::vector<ui::FAT_ShowItem> items;
    for (const std::size_t k : f.print_tab().Print_Items) items.push_back(f.ShowItems_OUT[k]);
    return items;
}

std::optional<std::size_t> selected_folder(const TreeView& view, const ui::FolderTree& tree) {
    const int i = view.selected_index();
    if (i < 0) return std::nullopt;
    const long data = view.nodes[static_cast<std::size_t>(i)].data;
    // A node's data is a folder index; one outside the tree counts as no selection.
    if (data < 0 || static_cast<std::size_t>(data) >= tree.nodes.size()) return std::nullopt;
    return static_cast<std::size_t>(data);
}

// At the top only the "PrintScreen" folder is listed; item keys name ShowItems_OUT, which the
// read-back and the delete command resolve.
std::vector<ui::ListRow> shown_rows(const TForm_MAIN& f, std::vector<ui::ListRow> rows, bool top) {
    std::vector<ui::ListRow> out;
    for (ui::ListRow& row : rows) {
        const std::optional<ui::RowKey> key = ui::parse_row_key(row.key);
        if (!key) continue;
        if (key->folder) {
            if (top && (key->path.empty() || key->path[0] != kPrintFolder)) continue;
        } else {
            if (top || key->item >= f.print_tab().Print_Items.size()) continue;
            row.key = ui::item_key(f.print_tab().Print_Items[key->item]);
        }
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace

void TForm_MAIN::ItemFAT_PrintScreen() {
    const std::vector<std::string> remembered = ui::selected_folder_path(TreeView_FAT_PrintScreen);
    TreeView_FAT_PrintScreen.clear();
    ListView_FAT_PrintScreen.clear();
    print_tab().Print_Items.clear();
    print_tab().Folders_Print = {};
    for (std::size_t k = 0; k < ShowItems_OUT.size(); ++k)
        if (is_picture(*this, ShowItems_OUT[k])) print_tab().Print_Items.push_back(k);
    if (print_tab().Print_Items.empty()) return;
    print_tab().Folders_Print = ui::build_folder_tree(picture_items(*this));
    TreeView_FAT_PrintScreen.nodes = ui::tree_view_nodes(print_tab().Folders_Print);
    ui::select_folder(TreeView_FAT_PrintScreen, print_tab().Folders_Print.find_deepest(remembered));
    TreeView_FAT_PrintScreenChange();
}

void TForm_MAIN::TreeView_FAT_PrintScreenChange() {
    ListView_FAT_PrintScreen.clear();
    const auto folder = selected_folder(TreeView_FAT_PrintScreen, print_tab().Folders_Print);
    if (!folder) return;
    const std::vector<ui::FAT_ShowItem> items = picture_items(*this);
    ui::show_rows(ListView_FAT_PrintScreen,
                  shown_rows(*this, ui::folder_rows(items, print_tab().Folders_Print, *folder),
                             *folder == 0));
}

void TForm_MAIN::Button_printscreen_deleteClick() {
    function_KDX6_DELETE("by_printscreen");
    // Rebuilds from ShowItems_OUT as it stands after the delete command.
    ItemFAT_PrintScreen();
}

void TForm_MAIN::ListView_FAT_PrintScreenKeyDown(std::uint16_t Key) {
    if (Key != kKeyDelete) return;
    Button_printscreen_deleteClick();
    const auto folder = selected_folder(TreeView_FAT_PrintScreen, print_tab().Folders_Print);
    if (!folder || *folder == 0) return;
    ui::select_folder(TreeView_FAT_PrintScreen, print_tab().Folders_Print.nodes[*folder].parent);
    TreeView_FAT_PrintScreenChange();
}

}  // namespace kadexa
