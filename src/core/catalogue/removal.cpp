// The remove command of generations I to V: the selected OUT items leave the working
// catalogue (the system software never does), mapped cards give back the sectors no remaining
// entry uses, and edition 2 programs the card at once.
#include <string>
#include <vector>

#include "core/app/message_ids.h"
#include "core/catalogue/mapping_allocation.h"
#include "core/commands/commit_to_card.h"
#include "core/commands/removed_screen.h"
#include "core/ui/folder_list.h"
#include "core/ui/list_rows.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr std::uint16_t kSystemSlot = 1;

bool is_system(const ui::FAT_ShowItem& item) {
    return item.IndexCount > 0 && item.Index[0] == kSystemSlot;
}

constexpr std::size_t kNamedRows = 12;

// Removing cannot be undone: the box is a confirmation (No is its default), and when the
// command chose every row itself the question says which ones.
bool confirmed(TForm_MAIN& f, int rows, bool chose_all) {
    if (f.Edition == 4) return true;
    std::string question =
        f.Message_Cache[msg::kRemove] + std::to_string(rows) + f.Message_Cache[msg::kItems];
    if (chose_all) question += "\n\n" + ui::selected_row_names(f.ListView_FAT_OUT, kNamedRows);
    return f.dialogs.message_box(BoxKind::Confirmation, "Kadexa", question, BoxButtons::YesNo) ==
           BoxAnswer::Yes;
}

// The system software's own row is refused aloud and deselected; reached through a folder it
// is left out silently below.
void deselect_system_row(TForm_MAIN& f) {
    for (ListItem& row : f.ListView_FAT_OUT.items) {
        if (!row.selected) continue;
        const auto key = ui::parse_row_key(ui::row_key(row));
        if (!key || key->folder || key->item >= f.ShowItems_OUT.size()) continue;
        if (!is_system(f.ShowItems_OUT[key->item])) continue;
        if (f.Edition != 4)
            f.dialogs.message_box(BoxKind::Error, "Kadexa",
                                  f.Message_Cache[msg::kCannotRemoveSystem], BoxButtons::Ok);
        row.selected = false;
    }
}

// Whether an entry still in the catalogue covers the logical sector. Entries sharing a start
// may be shown as several rows, and a row removed alone must leave the others' data mapped.
bool still_covered(const TForm_MAIN& f, std::uint32_t logical) {
    for (std::int32_t s = 1; s <= f.FatHeader_OUT.EntryCount; ++s) {
        const KDX_FatData& e = f.FatData_OUT[static_cast<std::size_t>(s)];
        if (e.Kind != 0 && e.Start <= logical && logical - e.Start < e.Sectors) return true;
    }
    return false;
}

// On a mapped card each logical sector of a removed slot that no remaining entry covers is
// queued to settle its mapping and gives its physical sector back. Runs once every removed
// slot is free, so that slots removed together do not keep each other's sectors.
void release_slot(TForm_MAIN& f, std::uint16_t s) {
    const KDX_FatData& entry = f.FatData_OUT[s];
    for (std::uint32_t k = 0; k < entry.Sectors; ++k) {
        const auto logical = static_cast<std::uint16_t>(entry.Start + k);
        if (still_covered(f, logical)) continue;
        if (f.Sector_Table.size() <= logical) f.Sector_Table.resize(std::size_t{logical} + 1);
        f.Sector_Table[logical].Data = 0;
        f.Sector_Table[logical].Rewrite = 1;
        catalogue::release_sector(f, logical, f.Device_SectorCount);
    }
}

void program_now(TForm_MAIN& f) {
    if (!commands::commit_to_card(
            f, {.job = "remove", .ok_text = msg::kRemoveOk, .fail_text = msg::kRemoveFail}))
        return;
    commands::show_removed(f);
}

}  // namespace

void TForm_MAIN::Button_DELClick() {
    if (Device_Generation == Generation::KDX6)
        function_KDX6_DELETE("by_all");
    else
        function_KDX3_DELETE();
}

void TForm_MAIN::function_KDX3_DELETE() {
    // An unknown catalogue shows no rows: it is said before the empty selection ends the command.
    if (Catalogue_Refused("nothing is removed.")) return;
    const bool chose_all = ListView_FAT_OUT.selected_count() == 0;
    if (chose_all) ui::select_all(ListView_FAT_OUT, true);
    const int rows = ListView_FAT_OUT.selected_count();
    if (rows == 0) return;
    Start_Fresh_Run();
    if (!confirmed(*this, rows, chose_all)) return;

    deselect_system_row(*this);
    std::vector<std::uint16_t> removed;
    for (const std::size_t k :
         ui::items_of_rows(ShowItems_OUT, ui::selected_keys(ListView_FAT_OUT))) {
        const ui::FAT_ShowItem& item = ShowItems_OUT[k];
        if (is_system(item)) continue;
        for (std::int32_t j = 0;
             j < item.IndexCount && j < static_cast<std::int32_t>(ui::kMaxGroup); ++j) {
            const std::uint16_t s = item.Index[static_cast<std::size_t>(j)];
            if (s < 1 || s > FatHeader_OUT.EntryCount) continue;
            FatData_OUT[s].Kind = 0;
            removed.push_back(s);
        }
    }
    if (is_mapped(Device_Generation))
        for (const std::uint16_t s : removed) release_slot(*this, s);
    ItemFAT_OUT();
    FatDirty = true;
    Image_Sector_Count =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(Device_SectorCount, 0xFFFF));

    Show_Programming_Step();
    for (Button* b : {&Button_Copy2Card, &Button1, &Button_Program, &Button_Verify, &Button_CHECK,
                      &Button_Auto})
        b->enabled = true;
    if (Edition == 2) program_now(*this);
}

}  // namespace kadexa
