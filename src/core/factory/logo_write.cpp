// write_LOGOClick: the start-up set for the tool's serial into its reserved area, the system
// space of generation VI or the 14 sectors from U - 32 of generation V. The card's catalogue
// and mapping are left as they are: the reserved area is outside both, and a V card whose
// mapping reaches into it is refused before anything is written.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/app/message_ids.h"
#include "core/catalogue/card_read_guard.h"
#include "core/catalogue/mapping_table_format.h"
#include "core/factory/logo_area.h"
#include "core/factory/logo_read_back.h"
#include "core/factory/startup_set.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// The set shipped with the program, only when it has exactly the set's size.
std::optional<Stream> load_startup_set(TForm_MAIN& f, int n) {
    auto set = factory::read_startup_set_file(f.Program_File(factory::startup_set_file(n)));
    if (!set)
        f.Memo1.add("Start-up set " + factory::startup_set_file(n) + " is missing or damaged");
    return set;
}

void write_system_space(TForm_MAIN& f) {
    const catalogue::CardReadGuard busy(f);
    const auto packets =
        static_cast<std::uint16_t>(f.Image_Sector_Count * protocol::kPacketsPerSector);
    (void)f.KDX6_WriteSystemSpace(0, 0, packets);
}

// Every sector of the set at U - 32 + s. The FAT sector of the set's image is a picture
// sector, not the catalogue, so the run must not rebuild the catalogue into it.
void write_reserved_sectors(TForm_MAIN& f) {
    if (f.Device_UnitCount < 32 + factory::kStartupSetSectors) return;
    f.Bin_Conv(f.Card_Image);
    const bool catalogue_owed = std::exchange(f.FatDirty, false);
    f.CheckBox_write_to_here.checked = true;
    f.Edit_asign_sector_number.caption =
        std::to_string(factory::startup_first_sector(f.Device_UnitCount));
    f.Button_ProgramClick();
    f.CheckBox_write_to_here.checked = false;
    f.FatDirty = catalogue_owed;
}

bool logo_area_taken(TForm_MAIN& f) {
    const std::optional<std::string> refusal = factory::logo_refusal(f);
    if (!refusal) return false;
    f.Memo1.add(*refusal);
    f.StaticText_Status2.caption = *refusal;
    f.dialogs.message_box(BoxKind::Error, "Kadexa", *refusal, BoxButtons::Ok);
    return true;
}

void write_set(TForm_MAIN& f) {
    const std::optional<int> n = factory::startup_set_for_serial(f.Device_SN_Text);
    if (!n || logo_area_taken(f)) return;
    std::optional<Stream> set = load_startup_set(f, *n);
    if (!set) return;
    // The last sector is erased flash past the set's end.
    Stream card = std::exchange(f.Card_Image, factory::in_whole_sectors(std::move(*set)));
    // The set's sector marks must not outlive the write: a later BURN would take them for
    // loaded software in logical sectors 0 to 13.
    std::vector<SectorRecord> marks = f.Sector_Table;
    const std::uint16_t image_sectors = f.Image_Sector_Count;
    f.Image_Is_Plain = true;
    f.Image_Sector_Count = factory::kStartupSetSectors;
    if (f.Device_Generation == Generation::KDX6)
        write_system_space(f);
    else
        write_reserved_sectors(f);
    // A later BURN takes the loaded software again, and the card image is the card's.
    f.Image_Is_Plain = false;
    f.Card_Image = std::move(card);
    f.Sector_Table = std::move(marks);
    f.Image_Sector_Count = image_sectors;
}

}  // namespace

namespace factory {

// On generation V the set is written by physical address, past the mapping: a card written
// elsewhere may keep data there. The table is taken from the card, as the one in memory has
// dropped the mappings past the card's sectors, which are exactly those.
std::optional<std::string> logo_refusal(TForm_MAIN& f) {
    if (f.Device_Generation != Generation::KDX5) return std::nullopt;
    catalogue::MappingCopyRead copy;
    {
        const catalogue::CardReadGuard guard(f);
        if (f.Function_ReadSector(f.MapSector_A, true)) copy.a = f.Bulk_Stream;
        if (!copy.a.empty() && f.Function_ReadSector(f.MapSector_B, true)) copy.b = f.Bulk_Stream;
    }
    if (copy.a.empty() || copy.b.empty())
        return "The logo is not written: the card's mapping table could not be read, so it is "
               "not known whether its area is free.";
    const catalogue::MappingChoice choice = catalogue::choose_mapping_copy(std::span(&copy, 1));
    if (!choice.found) return std::nullopt;  // nothing is mapped on the card
    const auto entries = static_cast<std::size_t>(std::max(f.FatHeader_CARD.EntryCount, 0));
    const std::optional<LogoAreaConflict> conflict =
        logo_area_conflict(choice.table, f.FatData_CARD.first(entries), f.Device_UnitCount);
    if (!conflict) return std::nullopt;
    return conflict_text(*conflict);
}

}  // namespace factory

void TForm_MAIN::write_LOGOClick() {
    const bool was_enabled = Main_Window.enabled;
    Form_Wait.Show();
    Form_Wait.Label_WaitInfo.caption = Message_Cache[msg::kWritingFat];
    Form_Wait.ProgressBar_Wait.position = 10;
    Main_Window.enabled = false;
    if (Device_Generation == Generation::KDX5 || Device_Generation == Generation::KDX6)
        write_set(*this);
    Form_Wait.Close();
    if (was_enabled) Main_Window.enabled = true;
}

}  // namespace kadexa
