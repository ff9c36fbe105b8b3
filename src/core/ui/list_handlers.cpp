// What a person does in the software lists: selecting rows, entering a tree, the select and
// clear buttons, opening a folder row by double-click, and the Delete key and space bar.
#include "core/app/message_ids.h"
#include "core/ui/folder_list.h"
#include "core/ui/folder_view.h"
#include "core/ui/list_rows.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// The row a double-click opens: the focused row, else the first selected one.
const ListItem* clicked_row(const ListView& list) {
    const int focus = list.item_index;
    if (focus >= 0 && static_cast<std::size_t>(focus) < list.items.size())
        return &list.items[static_cast<std::size_t>(focus)];
    for (const ListItem& row : list.items)
        if (row.selected) return &row;
    return nullptr;
}

// Selects the folder a folder row names, walking down from "ROOT"; false for an item row.
bool open_folder_row(const ListView& list, TreeView& view, const ui::FolderTree& tree) {
    const ListItem* row = clicked_row(list);
    if (!row || tree.nodes.empty()) return false;
    const auto key = ui::parse_row_key(ui::row_key(*row));
    if (!key || !key->folder) return false;
    ui::select_folder(view, tree.find_deepest(key->path));
    return true;
}

void clear_selection(ListView& list) {
    ui::select_all(list, false);
    list.item_index = -1;
}

}  // namespace

void TForm_MAIN::ListView_FAT_OUTSelectItem() {
    const bool any = ListView_FAT_OUT.selected_count() > 0;
    Button_DEL.enabled = Button_ClearAll_OUT.enabled = any;
}

void TForm_MAIN::ListView_FAT_INSelectItem() {
    const bool any = ListView_FAT_IN.selected_count() > 0;
    for (Button* b : {&Button_Install, &Button_ClearAll_IN, &Button_DeleteIN}) b->enabled = any;
    if (any) Button_Copy2Card.enabled = Button1.enabled = true;
    StaticText_TotalSelectSpace.caption =
        ui::units_text(Function_TotalSelectSpace(), Msg_A(msg::kUnit));
}

void TForm_MAIN::TreeView_FAT_OUTEnter() {
    clear_selection(ListView_FAT_OUT);
    ListView_FAT_OUTSelectItem();
    Button_DEL.enabled = true;
}

void TForm_MAIN::TreeView_FAT_INEnter() {
    clear_selection(ListView_FAT_IN);
    ListView_FAT_INSelectItem();
    for (Button* b : {&Button_Install, &Button_DeleteIN, &Button_Copy2Card, &Button1})
        b->enabled = true;
}

void TForm_MAIN::Button_SelectAll_OUTClick() {
    if (ui::select_all(ListView_FAT_OUT, true)) ListView_FAT_OUTSelectItem();
}

void TForm_MAIN::Button_SelectAll_INClick() {
    if (ui::select_all(ListView_FAT_IN, true)) ListView_FAT_INSelectItem();
}

void TForm_MAIN::Button_ClearAll_OUTClick() {
    if (ui::select_all(ListView_FAT_OUT, false)) ListView_FAT_OUTSelectItem();
}

void TForm_MAIN::Button_ClearAll_INClick() {
    if (ui::select_all(ListView_FAT_IN, false)) ListView_FAT_INSelectItem();
}

void TForm_MAIN::ListView_FAT_OUTDblClick() {
    if (open_folder_row(ListView_FAT_OUT, TreeView_FAT_OUT, Folders_OUT)) TreeView_FAT_OUTChange();
}

void TForm_MAIN::ListView_FAT_INDblClick() {
    if (open_folder_row(ListView_FAT_IN, TreeView_FAT_IN, Folders_IN)) TreeView_FAT_INChange();
}

void TForm_MAIN::ListView_FAT_OUTKeyDown(std::uint16_t Key) {
    if (Key == kKeyDelete) Button_DELClick();
}

void TForm_MAIN::ListView_FAT_INKeyDown(std::uint16_t Key) {
    if (Key == kKeyDelete) Button_DeleteINClick();
}

void TForm_MAIN::ListView_FAT_OUTKeyPress(std::uint16_t Key) {
    if (Key == kKeySpace) dialogs.beep();
}

}  // namespace kadexa
