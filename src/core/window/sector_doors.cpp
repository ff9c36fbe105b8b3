// Reading and programming one sector: the dispatch on the generation. Generations IV and V
// go through the mapped space of the catalogue; the others straight to their device files.
#include "core/catalogue/mapped_space.h"
#include "core/device/gen45_sectors.h"
#include "core/device/sector_helpers.h"
#include "core/device/sector_io.h"
#include "core/link/link.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

const char* const kUnexpected = "非預期錯誤in TForm_MAIN.Function_ReadSector()";

}  // namespace

bool TForm_MAIN::Function_ReadSector(std::uint32_t sector, bool raw) {
    const std::uint64_t start = loop.now_ms();
    switch (Device_Generation) {
        case Generation::KDX1:
        case Generation::KDX2:
        case Generation::KDX3:
        case Generation::KDX6: {
            // Raw is generation VI's system space; the others read every sector alike.
            device::SectorIO io(link(), device::geometry_of(*this));
            return Took_Block(
                *this, io.read(sector, raw ? device::Kind::System : device::Kind::Data), start);
        }
        case Generation::KDX4:
        case Generation::KDX5:
            // A logical number goes through the mapping table first.
            if (sector > 0xFFFF) break;
            return KDX4_Function_ReadSector(static_cast<std::uint16_t>(sector), raw);
        default:
            dialogs.message_box(BoxKind::Information, "Kadexa", kUnexpected, BoxButtons::Ok);
            break;
    }
    // A sector number the generation cannot address reads nothing, rather than another sector.
    link().drop_bulk();
    return false;
}

bool TForm_MAIN::Function_ProgramSector(std::uint32_t sector, bool mapping_write,
                                        bool system_sector) {
    switch (Device_Generation) {
        case Generation::KDX1:
        case Generation::KDX2:
            return sector <= 0xFF && sector < Device_SectorCount &&
                   KDX1_2_Function_ProgramSector(static_cast<std::uint8_t>(sector));
        case Generation::KDX3:
            return sector <= 0xFFFF && sector < Device_SectorCount &&
                   KDX3_Function_ProgramSector(static_cast<std::uint16_t>(sector));
        case Generation::KDX4:
        case Generation::KDX5:
            return sector <= 0xFFFF &&
                   catalogue::program_mapped(*this, static_cast<std::uint16_t>(sector),
                                             mapping_write, system_sector);
        default:
            dialogs.message_box(BoxKind::Information, "Kadexa", kUnexpected, BoxButtons::Ok);
            return false;
    }
}

// A raw read names a physical sector and bypasses the map.
bool TForm_MAIN::KDX4_Function_ReadSector(std::uint16_t s, bool raw) {
    return raw ? device::gen45_read_physical(*this, s, false) : catalogue::read_logical(*this, s);
}

bool TForm_MAIN::KDX4_Function_ProgramSector(std::uint16_t s, bool mapping_write,
                                             bool system_sector) {
    return catalogue::program_logical(*this, s, mapping_write, system_sector);
}

}  // namespace kadexa
