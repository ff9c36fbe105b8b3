// The logical reads and programs of generations IV and V: every program of a logical sector
// lands on the lowest free physical sector, not on the one the card's table still names for
// it, and the map follows; reads go through the map, and an unmapped sector reads as blank.
#include "core/catalogue/mapped_space.h"

#include <cstdio>
#include <optional>
#include <string>

#include "core/app/fault_codes.h"
#include "core/catalogue/mapping_allocation.h"
#include "core/device/busy_flag_claim.h"
#include "core/device/gen45_sectors.h"
#include "core/device/sector_helpers.h"
#include "core/link/link.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa::catalogue {

namespace {

std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

}  // namespace

bool read_logical(TForm_MAIN& f, std::uint16_t s) {
    const std::uint16_t p = f.Mapping_Table[s];
    if (p == kUnmapped) {
        // Nothing was ever written there, so the sector reads as blank flash would.
        f.Memo1.add("Logical sector " + hex4(s) + " is not mapped: read as blank");
        f.link().keep_block(std::vector<std::uint8_t>(protocol::kSectorSize, 0xFF));
        return true;
    }
    if (p > f.Device_SectorCount) {
        f.Memo1.add("Logical sector " + hex4(s) + " maps to physical sector " + hex4(p) +
                    ", past the card: not read");
        f.link().drop_bulk();
        return false;
    }
    return device::gen45_read_physical(f, p, s == 1);
}

bool program_logical(TForm_MAIN& f, std::uint16_t s, bool mapping_write, bool system_sector) {
    const BusyFlagClaim busy(f.Flag_test_busy, f.dialogs,
                             "kdx4_program_sector-- (Flag_test_busy  = TRUE)");
    if (!busy) return false;
    const SectorRecord rec = Sector_Record(f, s);
    const std::uint32_t count = f.Device_SectorCount;
    unsigned retries = f.Retry_Count;
    for (;;) {
        // A rewritten sector, and the catalogue sector every time, moves: its old place is
        // kept until the new table is written, since the card's table still points there. A
        // plain image's table maps its first sectors one to one, so they go back in place.
        std::optional<std::uint16_t> left;
        if (!mapping_write && (system_sector || (rec.Rewrite && !f.Image_Is_Plain)))
            left = retire_sector(f, s, count);
        else if (!mapping_write && rec.Rewrite)
            release_sector(f, s, count);
        if (!mapping_write && !system_sector && !rec.Data) return true;
        const std::vector<std::uint8_t> block =
            device::gen45_sector_block(f, s, mapping_write, system_sector);
        std::uint16_t physical = s;
        if (!mapping_write) {
            const auto p = take_for_write(f, s, left, allocation_last(f.Device_Generation, count));
            if (!p) {
                f.Memo1.add("No free sector left on the card: it is full.");
                f.Report_Fault(fault::kProgramNoAnswer);
                return false;
            }
            physical = *p;
        }
        const device::Gen45Sent sent =
            device::gen45_program_physical(f, s, physical, system_sector, block);
        if (sent == device::Gen45Sent::Sent) return true;
        if (sent == device::Gen45Sent::NoAnswer) return false;
        // The half-written sector goes back to the free ones; the next try takes it again.
        if (!mapping_write) release_sector(f, s, count);
        f.Pause_Link(protocol::kGen45PacketPauseMs);
        if (retries == 0) {
            f.Report_Fault(fault::kProgramNoAnswer);
            return false;
        }
        --retries;
    }
}

bool program_mapped(TForm_MAIN& f, std::uint16_t s, bool mapping_write, bool system_sector) {
    const bool real = f.CheckBox_write_to_here.checked && s != f.MapSector_A && s != f.MapSector_B;
    const auto once = [&] {
        return real ? f.KDX4_Function_ProgramSector_for_real_address(s, system_sector)
                    : f.KDX4_Function_ProgramSector(s, mapping_write, system_sector);
    };
    if (once()) return true;
    if (f.Device_Port_Lost()) return false;  // a pulled card gets no second try
    if (f.Edition != kEditionCustomer)
        f.dialogs.message_box(BoxKind::Information, "Kadexa",
                              "四代卡匣紅色警戒，寫入磁區失敗，再寫一次", BoxButtons::Ok);
    f.Pause_Link(protocol::kGen45PacketPauseMs);
    // The second try keeps the address mode: a typed address never goes through the map.
    const bool again = once();
    if (!again && f.Edition != kEditionCustomer)
        f.dialogs.message_box(BoxKind::Information, "Kadexa",
                              "四代卡匣紅色警戒，寫入磁區失敗，第二次失敗", BoxButtons::Ok);
    return again;
}

}  // namespace kadexa::catalogue
