// Rebuilding the OUT and IN lists from their catalogues: the items, the folder tree with
// "ROOT", the re-selection of the folder the person was in, and the space texts.
#include <algorithm>

#include "core/app/message_ids.h"
#include "core/ui/folder_list.h"
#include "core/ui/folder_view.h"
#include "core/ui/show_items_build.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// Item keys have four hex digits; a catalogue that would give more items shows the first ones.
constexpr std::size_t kMaxShowItems = 0xFFFF;

std::vector<ui::FAT_ShowItem> first_items(std::vector<ui::FAT_ShowItem> items) {
    if (items.size() > kMaxShowItems) items.resize(kMaxShowItems);
    return items;
}

// Puts the tree in the view and selects the remembered folder, or its deepest ancestor left.
void show_tree(TreeView& view, const ui::FolderTree& tree,
               const std::vector<std::string>& remembered) {
    view.nodes = ui::tree_view_nodes(tree);
    ui::select_folder(view, tree.find_deepest(remembered));
}

std::size_t slot_count(std::int32_t count) {
    return static_cast<std::size_t>(
        std::clamp<std::int64_t>(count, 0, SlotArray<KDX_FatData>::kMaxSlots));
}

}  // namespace

void TForm_MAIN::ItemFAT_OUT() {
    for (Button* b : {&Button_DEL, &Button_SelectAll_OUT, &Button_ClearAll_OUT}) b->enabled = false;
    const std::vector<std::string> remembered = ui::selected_folder_path(TreeView_FAT_OUT);
    TreeView_FAT_OUT.clear();
    StaticText_FreeSpace.caption.clear();
    StaticText_TotalUseSpace.caption.clear();
    ListView_FAT_OUT.clear();

    const std::size_t count = slot_count(FatHeader_OUT.EntryCount);
    ShowItems_OUT =
        first_items(ui::build_show_items_out(FatData_OUT.first(count), Files_Code_Page()));
    ShowCount_OUT = static_cast<std::uint16_t>(ShowItems_OUT.size());
    OutUsedCount = ShowCount_OUT;
    Folders_OUT = {};
    if (PageControl_KDX.active_page == "TabSheet_Print") ItemFAT_PrintScreen();
    if (count == 0) return;

    Folders_OUT = ui::build_folder_tree(ShowItems_OUT);
    show_tree(TreeView_FAT_OUT, Folders_OUT, remembered);
    TreeView_FAT_OUTChange();

    Button_SelectAll_OUT.enabled = true;
    StaticText_FreeSpace.caption = ui::units_text(Function_FreeSpace(), Msg_A(msg::kUnit));
    StaticText_TotalUseSpace.caption = ui::units_text(Function_TotalUseSpace(), Msg_A(msg::kUnit));
}

void TForm_MAIN::ItemFAT_IN() {
    for (Button* b : {&Button_Install, &Button_SelectAll_IN, &Button_ClearAll_IN, &Button_DeleteIN})
        b->enabled = false;
    const std::vector<std::string> remembered = ui::selected_folder_path(TreeView_FAT_IN);
    TreeView_FAT_IN.clear();
    ListView_FAT_IN.clear();
    StaticText_TotalSelectSpace.caption.clear();

    ShowItems_IN = first_items(
        ui::build_show_items_in(FatData_IN.first(slot_count(FatCount_IN)), Files_Code_Page()));
    ShowCount_IN = static_cast<std::uint16_t>(ShowItems_IN.size());
    Folders_IN = {};
    if (ShowItems_IN.empty()) return;

    Folders_IN = ui::build_folder_tree(ShowItems_IN);
    show_tree(TreeView_FAT_IN, Folders_IN, remembered);
    TreeView_FAT_INChange();

    Button_SelectAll_IN.enabled = true;
    StaticText_TotalSelectSpace.caption =
        ui::units_text(Function_TotalSelectSpace(), Msg_A(msg::kUnit));
}

}  // namespace kadexa
