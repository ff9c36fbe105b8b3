// Generations IV and V: every program of a logical sector lands on the lowest free physical
// sector, not on the one the card's table still names for it, and the map follows; reads go
// through the map unless asked for a physical sector, and an unmapped one reads as blank.
#include <charconv>
#include <cstdio>

#include "core/app/fault_codes.h"
#include "core/catalogue/mapping_allocation.h"
#include "core/device/busy_flag_claim.h"
#include "core/device/sector_frames.h"
#include "core/device/sector_helpers.h"
#include "core/link/link.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

const char* const kRefusedBox = "kdx4_program_sector-- (Flag_test_busy  = TRUE)";

std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

}  // namespace

bool TForm_MAIN::KDX4_Function_ReadSector(std::uint16_t s, bool raw) {
    using namespace protocol;
    const std::uint16_t p = raw ? s : Mapping_Table[s];
    if (!raw && p == kUnmapped) {
        // Nothing was ever written there, so the sector reads as blank flash would.
        Memo1.add("Logical sector " + hex4(s) + " is not mapped: read as blank");
        link().keep_block(sector::Bytes(kSectorSize, 0xFF));
        return true;
    }
    if (!raw && p > Device_SectorCount) {
        Memo1.add("Logical sector " + hex4(s) + " maps to physical sector " + hex4(p) +
                  ", past the card: not read");
        link().drop_bulk();
        return false;
    }
    const std::uint64_t start = loop.now_ms();
    const device::Kind kind = (!raw && s == 1) ? device::Kind::System : device::Kind::Data;
    return Took_Block(*this, device::gen45_read(link(), p, kind), start);
}

namespace {

sector::Bytes KDX4_Sector_Source(const TForm_MAIN& f, std::uint16_t s, bool mapping_write,
                                 bool system_sector) {
    if (mapping_write) {
        const std::uint64_t half = s == f.MapSector_B ? protocol::kSectorSize : 0;
        return sector::block_at(f.Mapping_Image, half);
    }
    return Sector_Source_Block(f, s, system_sector || f.Image_Is_Plain);
}

bool KDX4_Send_Sector(TForm_MAIN& f, std::uint16_t s, std::uint16_t physical, bool system_sector,
                      const sector::Bytes& block, bool& packets_failed) {
    using namespace protocol;
    packets_failed = false;
    const sector::Bytes header = system_sector ? sector::header9(kProgramSystem, physical, s)
                                               : sector::header7(kProgramSector, physical);
    if (!Send_Raw(f, header, kMappedTotalMs, kMappedTryMs)) {
        if (system_sector) f.Memo1.add("send_write_command_no_response");
        f.Report_Fault(fault::kProgramNoAnswer);
        return false;
    }
    std::uint32_t failed = 0;
    if (Send_Sector_Packets(f, block, kPacketTryMs, kPacketTryMs, failed)) return true;
    f.Memo1.add("send_write_pkg_no_response,pkg: " + std::to_string(failed));
    packets_failed = true;
    return false;
}

}  // namespace

bool TForm_MAIN::KDX4_Function_ProgramSector(std::uint16_t s, bool mapping_write,
                                             bool system_sector) {
    using namespace protocol;
    const BusyFlagClaim busy(Flag_test_busy, dialogs, kRefusedBox);
    if (!busy) return false;
    const SectorRecord rec = Sector_Record(*this, s);
    unsigned retries = Retry_Count;
    for (;;) {
        // A rewritten sector, and the catalogue sector every time, moves: its old place is
        // kept until the new table is written, since the card's table still points there. A
        // plain image's table maps its first sectors one to one, so they go back in place.
        std::optional<std::uint16_t> left;
        if (!mapping_write && (system_sector || (rec.Rewrite && !Image_Is_Plain)))
            left = catalogue::retire_sector(*this, s, Device_SectorCount);
        else if (!mapping_write && rec.Rewrite)
            catalogue::release_sector(*this, s, Device_SectorCount);
        if (!mapping_write && !system_sector && !rec.Data) return true;
        const sector::Bytes block = KDX4_Sector_Source(*this, s, mapping_write, system_sector);
        std::uint16_t physical = s;
        if (!mapping_write) {
            const auto p = catalogue::take_for_write(
                *this, s, left, catalogue::allocation_last(Device_Generation, Device_SectorCount));
            if (!p) {
                Memo1.add("No free sector left on the card: it is full.");
                Report_Fault(fault::kProgramNoAnswer);
                return false;
            }
            physical = *p;
        }
        bool packets_failed = false;
        if (KDX4_Send_Sector(*this, s, physical, system_sector, block, packets_failed)) return true;
        if (!packets_failed) return false;
        // The half-written sector goes back to the free ones; the next try takes it again.
        if (!mapping_write) catalogue::release_sector(*this, s, Device_SectorCount);
        Pause_Link(kGen45PacketPauseMs);
        if (retries == 0) {
            Report_Fault(fault::kProgramNoAnswer);
            return false;
        }
        --retries;
    }
}

bool TForm_MAIN::KDX4_Function_ProgramSector_for_real_address(std::uint16_t s, bool system_sector) {
    using namespace protocol;
    const BusyFlagClaim busy(Flag_test_busy, dialogs, kRefusedBox);
    if (!busy) return false;
    const std::string& typed = Edit_asign_sector_number.caption;
    unsigned offset = 0;
    const auto [end, ec] = std::from_chars(typed.data(), typed.data() + typed.size(), offset);
    if (ec != std::errc() || end != typed.data() + typed.size() || s + offset > 0xFFFF) {
        Memo1.add("Write_to_here: \"" + typed + "\" is not a sector number");
        return false;
    }
    const std::uint16_t physical = static_cast<std::uint16_t>(s + offset);
    if (!system_sector && !Sector_Record(*this, s).Data) return true;
    const sector::Bytes block = KDX4_Sector_Source(*this, s, false, system_sector);
    unsigned retries = Retry_Count;
    for (;;) {
        bool packets_failed = false;
        if (KDX4_Send_Sector(*this, s, physical, system_sector, block, packets_failed)) return true;
        if (!packets_failed) return false;
        Pause_Link(kGen45PacketPauseMs);
        if (retries == 0) {
            Report_Fault(fault::kProgramNoAnswer);
            return false;
        }
        --retries;
    }
}

}  // namespace kadexa
