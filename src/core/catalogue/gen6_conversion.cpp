// Backup_KDX5_System_file: an old-layout generation-VI card (a mapping table and a FAT
// sector) gets the generation-6 file system, its system software carried over into the
// "SYSTEM" node. Everything that can fail is read before anything is erased.
#include <algorithm>
#include <optional>
#include <utility>

#include "core/app/hex_text.h"
#include "core/app/message_ids.h"
#include "core/catalogue/card_read_guard.h"
#include "core/catalogue/fat_sector.h"
#include "core/catalogue/mapping_table_format.h"
#include "core/catalogue/system_carry_over.h"
#include "core/device/proven_read.h"
#include "core/fs6/nodes.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr std::uint16_t kOldMarkerSector = 59999;
constexpr std::size_t kSystemNode = 1;

struct SystemSoftware {
    std::string name_lines;
    Stream image;  // whole sectors
};

// Says why the conversion stopped, with the card left as it was.
void stop(TForm_MAIN& f, const std::string& why) {
    const std::string text = "The file system was not updated: " + why;
    f.Memo1.add(text);
    f.StaticText_Status2.caption = text;
    f.dialogs.message_box(BoxKind::Error, "Kadexa", text, BoxButtons::Ok);
}

// What the conversion reads it writes again after the format: only a proven read will do.
bool read_unit(TForm_MAIN& f, std::uint32_t unit, bool system) {
    const catalogue::CardReadGuard guard(f);
    return device::read_sector_proven(f, unit, system);
}

// The system software's sectors in a stream, or nothing (said) when one cannot be had.
std::optional<Stream> collect_system(TForm_MAIN& f, std::span<const std::uint16_t> mappings,
                                     std::uint32_t sectors) {
    const auto plan = catalogue::system_carry_over(mappings, sectors);
    if (!plan.ok()) {
        stop(f, "its system software has " + std::to_string(sectors) + " sectors, more than the " +
                    std::to_string(catalogue::kCarriedMappings) + " the conversion carries over.");
        return std::nullopt;
    }
    Stream image;
    image.reserve(std::size_t{sectors} * 65536);
    for (const catalogue::CarriedSector& s : plan.value()) {
        switch (s.source) {
            case catalogue::CarrySource::Zero:
                image.insert(image.end(), 65536, 0x00);
                break;
            case catalogue::CarrySource::Blank:
                image.insert(image.end(), 65536, 0xFF);
                break;
            case catalogue::CarrySource::Physical:
                if (!read_unit(f, s.physical, false)) {
                    stop(f, "sector " + files::hex_text(s.physical, 4) +
                                " of its system software could not be read reliably.");
                    return std::nullopt;
                }
                // A read leaves exactly one sector in Bulk_Stream.
                image.insert(image.end(), f.Bulk_Stream.begin(), f.Bulk_Stream.end());
                break;
        }
    }
    return image;
}

// The old catalogue's first entry, when it is the system software; true when the card may be
// converted (with or without system software), false when it must be left alone.
bool read_old_system(TForm_MAIN& f, std::span<const std::uint16_t> mappings,
                     std::optional<SystemSoftware>& out) {
    if (mappings[1] == kUnmapped) return true;
    const std::string getting = f.Message_Cache[msg::kGettingFat];
    f.Memo1.add(getting);
    f.StaticText_Status1.caption = getting;
    f.StaticText_Status2.caption.clear();
    if (!read_unit(f, mappings[1], true)) return true;
    const catalogue::FatLayout fat = catalogue::parse_fat_layout(f.Bulk_Stream, 1);
    if (!fat.signature_found) {
        f.StaticText_Status2.caption = f.Message_Cache[msg::kFatNotExist];
        return true;
    }
    if (fat.entries.empty() || catalogue::fat_text(fat.entries.front().Name) != "SYSTEM")
        return true;
    const KDX_FatData& system = fat.entries.front();
    auto image = collect_system(f, mappings, system.Sectors);
    if (!image) return false;
    out = SystemSoftware{catalogue::system_name_lines(system), std::move(*image)};
    return true;
}

void put_system_software(TForm_MAIN& f, SystemSoftware& system) {
    f.Card_Image = std::move(system.image);
    f.Image_Is_Plain = true;
    fs6::KDX6_FILE_OP op;
    op.ParentID = 0;
    op.UnitCount = static_cast<std::uint16_t>(f.Card_Image.size() / 65536);
    op.FileName = system.name_lines;
    op.ExistingID = kSystemNode;
    op.NodeKind = 1;
    (void)fs6::KDX6_Replace_file_byID(f.KDX6_Tables, op);
    f.Button_ProgramClick();
    f.Image_Is_Plain = false;
}

}  // namespace

bool TForm_MAIN::KDX6_Old_Layout_Found() {
    // A pair past the units the card reports cannot be read: a card that small is taken as
    // blank rather than waited on.
    return MapSector_B < Device_UnitCount6 && read_unit(*this, MapSector_B, false) &&
           catalogue::has_marker(Bulk_Stream);
}

void TForm_MAIN::Backup_KDX5_System_file() {
    Main_Window.enabled = false;
    if (!read_unit(*this, MapSector_B, false)) {
        Memo1.add("READ MAPPING TABLE!--read err" + files::hex_text(MapSector_B, 4));
        Main_Window.enabled = true;
        return;
    }
    std::vector<std::uint16_t> mappings(catalogue::kCarriedMappings, kUnmapped);
    if (catalogue::has_marker(Bulk_Stream)) {
        if (!read_unit(*this, MapSector_A, false)) {
            stop(*this, "the old mapping table's sector " + files::hex_text(MapSector_A, 4) +
                            " read nothing.");
            Main_Window.enabled = true;
            return;
        }
        mappings = catalogue::carried_mappings(Bulk_Stream);
    }
    std::optional<SystemSoftware> system;
    if (!read_old_system(*this, mappings, system)) {
        Main_Window.enabled = true;
        return;
    }

    if (MapSector_B == kOldMarkerSector) {
        // The old table's marker goes, so the old layout is not found again.
        const Stream kept = std::exchange(Card_Image, Zero_Sector);
        const bool was_plain = std::exchange(Image_Is_Plain, true);
        KDX6_program_sector(kOldMarkerSector, 0, 0);
        Card_Image = kept;
        Image_Is_Plain = was_plain;
    }
    write_LOGOClick();
    Format_KDX6FS();
    KDX6_Initialize_central_directory_table();
    if (!system) {
        KDX6_Write_FAT_Central_Directory_Table();
        KDX6_Build_FAT_OUT_UI();
        ItemFAT_OUT();
    } else {
        put_system_software(*this, *system);
    }
}

}  // namespace kadexa
