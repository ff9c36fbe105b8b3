// Reading the start-up set back, sector by sector, without the mapping table.
#include "core/factory/logo_read_back.h"

#include "core/catalogue/card_read_guard.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa::factory {

// Chooses the read call by generation and joins the sectors in order into one buffer. The caller
// gets the whole area or nothing, not a part.
std::optional<std::vector<std::uint8_t>> read_startup_area(TForm_MAIN& f, std::uint32_t sectors) {
    const bool v = f.Device_Generation == Generation::KDX5;
    if (!v && f.Device_Generation != Generation::KDX6) return std::nullopt;
    // The first sector is an unsigned U - 32, which would wrap for fewer than 32 units; 14 sectors
    // need at least 46.
    if (v && f.Device_UnitCount < 32 + sectors) return std::nullopt;
    const catalogue::CardReadGuard busy(f);
    std::vector<std::uint8_t> out;
    for (std::uint32_t s = 0; s < sectors; ++s) {
        const bool read =
            v ? f.Function_ReadSector(startup_first_sector(f.Device_UnitCount) + s, true)
              : f.KDX6_Function_ReadSector(s, true);
        // A short block would shift the sectors after it.
        if (!read || f.Bulk_Stream.size() != protocol::kSectorSize) return std::nullopt;
        out.insert(out.end(), f.Bulk_Stream.begin(), f.Bulk_Stream.end());
    }
    return out;
}

}  // namespace kadexa::factory
