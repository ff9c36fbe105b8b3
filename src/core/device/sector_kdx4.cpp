// Generations IV and V on the wire: a sector read or programmed at a physical place, and the
// program at a typed address past the map. The logical reads and programs are the mapped
// space's (catalogue/mapped_space.cpp).
#include <charconv>

#include "core/app/fault_codes.h"
#include "core/device/busy_flag_claim.h"
#include "core/device/gen45_sectors.h"
#include "core/device/sector_frames.h"
#include "core/device/sector_helpers.h"
#include "core/link/link.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace device {

bool gen45_read_physical(TForm_MAIN& f, std::uint16_t physical, bool system) {
    const std::uint64_t start = f.loop.now_ms();
    return Took_Block(f, gen45_read(f.link(), physical, system ? Kind::System : Kind::Data), start);
}

sector::Bytes gen45_sector_block(const TForm_MAIN& f, std::uint16_t logical, bool mapping_write,
                                 bool system_sector) {
    if (mapping_write) {
        const std::uint64_t half = logical == f.MapSector_B ? protocol::kSectorSize : 0;
        return sector::block_at(f.Mapping_Image, half);
    }
    return Sector_Source_Block(f, logical, system_sector || f.Image_Is_Plain);
}

Gen45Sent gen45_program_physical(TForm_MAIN& f, std::uint16_t logical, std::uint16_t physical,
                                 bool system_sector, const sector::Bytes& block) {
    using namespace protocol;
    const sector::Bytes header = system_sector ? sector::header9(kProgramSystem, physical, logical)
                                               : sector::header7(kProgramSector, physical);
    if (!Send_Raw(f, header, kMappedTotalMs, kMappedTryMs)) {
        if (system_sector) f.Memo1.add("send_write_command_no_response");
        f.Report_Fault(fault::kProgramNoAnswer);
        return Gen45Sent::NoAnswer;
    }
    std::uint32_t failed = 0;
    if (Send_Sector_Packets(f, block, kPacketTryMs, kPacketTryMs, failed)) return Gen45Sent::Sent;
    f.Memo1.add("send_write_pkg_no_response,pkg: " + std::to_string(failed));
    return Gen45Sent::PacketsLost;
}

}  // namespace device

bool TForm_MAIN::KDX4_Function_ProgramSector_for_real_address(std::uint16_t s, bool system_sector) {
    using namespace protocol;
    const BusyFlagClaim busy(Flag_test_busy, dialogs,
                             "kdx4_program_sector-- (Flag_test_busy  = TRUE)");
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
    const sector::Bytes block = device::gen45_sector_block(*this, s, false, system_sector);
    unsigned retries = Retry_Count;
    for (;;) {
        const device::Gen45Sent sent =
            device::gen45_program_physical(*this, s, physical, system_sector, block);
        if (sent == device::Gen45Sent::Sent) return true;
        if (sent == device::Gen45Sent::NoAnswer) return false;
        Pause_Link(kGen45PacketPauseMs);
        if (retries == 0) {
            Report_Fault(fault::kProgramNoAnswer);
            return false;
        }
        --retries;
    }
}

}  // namespace kadexa
