// function_KDX6_DELETE: the remove command on generation VI. The selected rows' file nodes
// leave the tree (emptied folders with them), never the system software's node; edition 2
// writes the card at once.
#include "core/app/message_ids.h"
#include "core/commands/commit_to_card.h"
#include "core/commands/removed_screen.h"
#include "core/fs6/nodes.h"
#include "core/ui/folder_list.h"
#include "core/ui/list_rows.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr std::int32_t kSystemNode = 1;
constexpr std::uint16_t kSystemSlot = 1;
constexpr std::size_t kNamedRows = 12;

void zero_bars(TForm_MAIN& f) {
    for (ProgressBar* bar : {&f.ProgressBar_PROG, &f.ProgressBar2, &f.ProgressBar_CHECK,
                             &f.ProgressBar3, &f.ProgressBar1})
        bar->position = 0;
}

// The system software's own row is refused aloud and deselected.
void deselect_system_row(TForm_MAIN& f, ListView& list) {
    for (ListItem& row : list.items) {
        if (!row.selected) continue;
        const auto key = ui::parse_row_key(ui::row_key(row));
        if (!key || key->folder || key->item >= f.ShowItems_OUT.size()) continue;
        const ui::FAT_ShowItem& item = f.ShowItems_OUT[key->item];
        // A row is judged by its first slot. Both the slot and its node number must match, since
        // another file can come first in the catalogue.
        if (item.IndexCount <= 0 || item.Index[0] != kSystemSlot) continue;
        if (f.FatData_OUT[kSystemSlot].NodeId != kSystemNode) continue;
        if (f.Edition != 4)
            f.dialogs.message_box(BoxKind::Error, "Kadexa",
                                  f.Message_Cache[msg::kCannotRemoveSystem], BoxButtons::Ok);
        row.selected = false;
    }
}

// A refusal is shown but not returned, so the caller goes on with the remaining nodes.
void delete_node(TForm_MAIN& f, std::int32_t id) {
    // The system software's node stays however it was reached (a folder row, a shifted slot).
    if (id == kSystemNode || id <= 0) return;
    const fs6::Deleted why =
        fs6::KDX6_Delete_Node_By_ID(f.KDX6_Tables, static_cast<std::uint32_t>(id));
    if (const std::string text = fs6::delete_refusal_text(why, static_cast<std::uint32_t>(id));
        !text.empty())
        f.dialogs.message_box(BoxKind::Information, "Kadexa", text, BoxButtons::Ok);
}

void program_now(TForm_MAIN& f) {
    if (commands::commit_to_card(
            f, {.job = "remove", .ok_text = msg::kRemoveOk, .fail_text = msg::kRemoveFail}))
        commands::show_removed(f);
}

}  // namespace

void TForm_MAIN::function_KDX6_DELETE(const std::string& mode) {
    ListView& list = mode == "by_printscreen" ? ListView_FAT_PrintScreen : ListView_FAT_OUT;
    const bool chose_all = list.selected_count() == 0;
    if (chose_all) ui::select_all(list, true);
    const int rows = list.selected_count();
    if (rows == 0) return;
    if (FatLoaded) {
        Card_Image = Blank_Sector;
        Card_Image.insert(Card_Image.end(), Blank_Sector.begin(), Blank_Sector.end());
        Card_Image.resize(12 * 65536, 0xFF);
        FatLoaded = false;
    }
    if (Edition != 4) {
        // Removing cannot be undone: a confirmation (No is its default) that, when the command
        // chose every row itself, says which ones.
        std::string question =
            Message_Cache[msg::kRemove] + std::to_string(rows) + Message_Cache[msg::kItems];
        if (chose_all) question += "\n\n" + ui::selected_row_names(list, kNamedRows);
        if (dialogs.message_box(BoxKind::Confirmation, "Kadexa", question, BoxButtons::YesNo) !=
            BoxAnswer::Yes)
            return;
    }
    deselect_system_row(*this, list);
    for (const std::size_t k : ui::items_of_rows(ShowItems_OUT, ui::selected_keys(list))) {
        const ui::FAT_ShowItem& item = ShowItems_OUT[k];
        for (std::int32_t j = 0; j < item.IndexCount && j < std::int32_t{ui::kMaxGroup}; ++j) {
            const std::uint16_t s = item.Index[static_cast<std::size_t>(j)];
            if (s >= 1 && s <= FatHeader_OUT.EntryCount) delete_node(*this, FatData_OUT[s].NodeId);
        }
    }
    KDX6_Build_FAT_OUT_UI();
    ItemFAT_OUT();
    FatDirty = true;
    Image_Sector_Count =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(Device_SectorCount, 0xFFFF));
    Show_Programming_Step();
    zero_bars(*this);
    Button_Copy2Card.enabled = true;
    Button1.enabled = true;
    if (Edition == 2) program_now(*this);
}

}  // namespace kadexa
