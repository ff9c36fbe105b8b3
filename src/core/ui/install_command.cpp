// The install command (Copy to cartridge, ">>" and BURN): the limits, the free space, the
// selected IN items placed in the working catalogue, system software first, and in the
// editions that burn at once the programming run and its outcome.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/app/message_ids.h"
#include "core/commands/commit_to_card.h"
#include "core/ui/file_limits.h"
#include "core/ui/folder_list.h"
#include "core/ui/in_cleanup.h"
#include "core/ui/list_rows.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr const char* kNothingPlaced = "Nothing installed: no item was placed";

void box(TForm_MAIN& f, BoxKind kind, const std::string& text) {
    f.dialogs.message_box(kind, "Kadexa", text, BoxButtons::Ok);
}

bool is_system(const TForm_MAIN& f, const ui::FAT_ShowItem& item) {
    return !f.SystemFileName.empty() &&
           item.Name.compare(0, f.SystemFileName.size(), f.SystemFileName) == 0;
}

// One pass over the items of one kind, in list order, until a placement is refused. An item
// the catalogue passes over (a duplicate declined, a system software too old) goes on with
// the pass but is not placed: the catalogue marks its work dirty only for a placement.
void place_pass(TForm_MAIN& f, const std::vector<std::size_t>& items, bool system) {
    for (const std::size_t k : items) {
        const ui::FAT_ShowItem item = f.ShowItems_IN[k];
        // A row without entries has nothing to place, in the plan as here.
        if (is_system(f, item) != system || ui::slots_of(item).empty()) continue;
        const bool dirty_before = f.FatDirty;
        f.FatDirty = false;
        const bool kdx6 = f.Device_Generation == Generation::KDX6;
        const bool went_on = kdx6 ? f.KDX6_Function_FATADD(ui::slots_of(item))
                                  : f.Function_FATADD(ui::slots_of(item));
        const bool placed = went_on && (kdx6 || f.FatDirty);
        f.FatDirty = f.FatDirty || dirty_before;
        if (!went_on) return;
        if (!placed) continue;
        f.Placed_IN.push_back(k);
        for (const std::uint16_t slot : ui::slots_of(item))
            if (slot >= 1 && slot <= ui::kInstallMarks) f.InstallDone_IN[slot - 1u] = 1;
    }
}

// The generation codes whose catalogue is one FAT sector, with the 256-row limit.
bool has_fat_sector(Generation g) {
    return generation_code(g) < generation_code(Generation::KDX6);
}

std::size_t used_entries(const TForm_MAIN& f) {
    std::size_t n = 0;
    for (std::int32_t s = 1; s <= f.FatHeader_OUT.EntryCount; ++s)
        n += f.FatData_OUT[static_cast<std::size_t>(s)].Kind != 0;
    return n;
}

std::size_t selected_entries(const TForm_MAIN& f) {
    std::size_t n = 0;
    for (const std::size_t k :
         ui::items_of_rows(f.ShowItems_IN, ui::selected_keys(f.ListView_FAT_IN)))
        n += ui::slots_of(f.ShowItems_IN[k]).size();
    return n;
}

bool limits_refused(TForm_MAIN& f) {
    if (!has_fat_sector(f.Device_Generation)) return false;
    // Entries past the FAT sector's 256 would be programmed and then left out of it.
    if (ui::too_many_files(static_cast<std::size_t>(f.ListView_FAT_IN.selected_count()),
                           f.OutUsedCount) ||
        ui::too_many_entries(used_entries(f), selected_entries(f))) {
        box(f, BoxKind::Error, f.Msg_A(msg::kTooManyFiles));
        return true;
    }
    return f.file_number_limited_check();
}

// The R&D buttons take over from here in editions 0 and 1.
void enable_run_buttons(TForm_MAIN& f) {
    for (Button* b : {&f.Button_Program, &f.Button_Verify, &f.Button_Auto}) b->enabled = true;
    if (is_framed(f.Device_Generation))
        f.Button_CHECK.enabled = true;
    else if (f.Device_Generation != Generation::KDX6)
        f.Button_CHECK.enabled = false;
}

void zero_bars(TForm_MAIN& f) {
    for (ProgressBar* bar : {&f.ProgressBar1, &f.ProgressBar_CHECK, &f.ProgressBar3,
                             &f.ProgressBar_LOAD, &f.ProgressBar4})
        bar->position = 0;
}

// The result box closed with OK ends the wizard; closed otherwise, it goes back to loading.
void show_success(TForm_MAIN& f) {
    const std::string ok = f.Message_Cache[msg::kProgramOk];
    f.StaticText_Status1.caption = ok;
    f.Label10.caption = ok;
    const bool closed_with_ok =
        f.dialogs.message_box(BoxKind::Information, "Kadexa", ok, BoxButtons::Ok) == BoxAnswer::Ok;
    f.Show_Step(closed_with_ok ? f.Panel_STEP4 : f.Panel_STEP2);
    zero_bars(f);
    f.Button_Cus_LoadFile.enabled = !closed_with_ok;
    f.Button_Copy2Card.enabled = false;
    f.Button1.enabled = false;
}

// The read-back the setting asks for, of every sector the run wrote (blank ones too, which
// generation III's own verify passes over). Generation VI writes its tables after this
// step: its read-back is the command line's install --verify.
void program_now(TForm_MAIN& f) {
    const bool read_back = f.Verify_After_Install && f.Device_Generation != Generation::KDX6;
    if (!commands::commit_to_card(f, {.job = "install", .read_back = read_back})) return;
    f.AutoUpdate_Program_Ok();
    show_success(f);
}

}  // namespace

void TForm_MAIN::Button_InstallClick() {
    if (ListView_FAT_IN.selected_count() == 0) {
        ui::select_all(ListView_FAT_IN, true);
        StaticText_TotalSelectSpace.caption =
            ui::units_text(Function_TotalSelectSpace(), Msg_A(msg::kUnit));
    }
    Placed_IN.clear();
    if (limits_refused(*this)) return;
    if (Catalogue_Refused("nothing is installed.", true)) return;
    const bool queued_before = FatDirty;
    Start_Fresh_Run();

    const std::vector<std::size_t> items =
        ui::items_of_rows(ShowItems_IN, ui::selected_keys(ListView_FAT_IN));
    std::uint64_t required = 0;
    for (const std::size_t k : items)
        required += static_cast<std::uint64_t>(std::max(ShowItems_IN[k].Space, 0));
    if (Function_FreeSpace() < required) {
        box(*this, BoxKind::Error, Message_Cache[msg::kFreeSpaceNotEnough]);
        ItemFAT_OUT();
        ItemFAT_IN();
        return;
    }

    place_pass(*this, items, true);
    place_pass(*this, items, false);
    if (Device_Generation == Generation::KDX6) KDX6_Build_FAT_OUT_UI();
    ItemFAT_OUT();
    ItemFAT_IN();
    // Nothing placed and nothing queued before: the card keeps its catalogue as it is, and
    // the editions that burn at once do not start a run.
    const bool nothing_placed = Placed_IN.empty() && !queued_before;
    const bool burns = Edition == 2 || Edition == 4;
    if (nothing_placed && burns) {
        StaticText_Status1.caption = kNothingPlaced;
        Memo1.add(kNothingPlaced);
        return;
    }
    if (!nothing_placed) FatDirty = true;
    Image_Sector_Count =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(Device_SectorCount, 0xFFFF));

    Show_Programming_Step();
    Button_Copy2Card.enabled = true;
    Button1.enabled = true;
    if (Edition == 0 || Edition == 1) enable_run_buttons(*this);
    if (burns) program_now(*this);
}

bool TForm_MAIN::Install_Placed(std::size_t item) const {
    return std::find(Placed_IN.begin(), Placed_IN.end(), item) != Placed_IN.end();
}

}  // namespace kadexa
