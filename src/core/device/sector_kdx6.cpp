// Generation VI in command mode: units addressed by 32-bit numbers, length-prefixed commands,
// the unit's data source chosen from its number, and the system space of the logo.
#include <algorithm>

#include "core/app/fault_codes.h"
#include "core/device/busy_flag_claim.h"
#include "core/device/gen6_source_state.h"
#include "core/device/sector_frames.h"
#include "core/device/sector_helpers.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

bool TForm_MAIN::KDX6_Function_ReadSector(std::uint32_t unit, bool system) {
    const std::uint64_t start = loop.now_ms();
    return Took_Block(
        *this, device::gen6_read(link(), unit, system ? device::Kind::System : device::Kind::Data),
        start);
}

namespace {

sector::Bytes KDX6_Unit_Source(TForm_MAIN& f, std::uint32_t unit, std::uint32_t source) {
    using namespace protocol;
    const std::uint64_t at = std::uint64_t{source} * kSectorSize;
    if (unit < f.KDX6_N_dirTable) return sector::block_at(f.Dir_Image, at);
    if (f.KDX6_N_AllocationTable > 0 && f.KDX6_N_max >= f.KDX6_N_AllocationTable &&
        unit >= f.KDX6_N_max - f.KDX6_N_AllocationTable)
        return sector::block_at(f.UAT_Image, 0);
    if (f.Image_From_Bundle) {
        // Bytes past the node's data (the next entry's) or past the file read as erased flash.
        sector::Bytes block(kSectorSize, 0xFF);
        if (at >= f.gen6_source().Bundle_Length) return block;
        const std::uint64_t take =
            std::min<std::uint64_t>(kSectorSize, f.gen6_source().Bundle_Length - at);
        f.gen6_source().Bundle_Stream.clear();
        f.gen6_source().Bundle_Stream.seekg(
            static_cast<std::streamoff>(f.gen6_source().Bundle_Offset + at));
        f.gen6_source().Bundle_Stream.read(reinterpret_cast<char*>(block.data()),
                                           static_cast<std::streamsize>(take));
        return block;
    }
    if (f.Image_Is_Plain) return sector::block_at(f.Card_Image, at);
    return sector::block_at(f.Load_Image, at);
}

}  // namespace

bool TForm_MAIN::KDX6_program_sector(std::uint32_t unit, int /*mode*/, std::uint32_t source) {
    using namespace protocol;
    const BusyFlagClaim busy(Flag_test_busy, dialogs,
                             "KDX6_program_sector-- (Flag_test_busy  = TRUE)");
    if (!busy) return false;
    for (unsigned retries = Retry_Count;; --retries) {
        const sector::Bytes block = KDX6_Unit_Source(*this, unit, source);
        if (Send_Raw(*this, sector::unit_header(kProgramSector, unit), kMappedTotalMs,
                     kMappedTryMs)) {
            std::uint32_t failed = 0;
            if (Send_Sector_Packets(*this, block, kPacketTryMs, kPacketTryMs, failed)) {
                if (Unit_Written) Unit_Written(unit, block);
                return true;
            }
            Memo1.add("send_write_pkg_no_response,pkg: " + std::to_string(failed));
            Pause_Link(kGen6PacketPauseMs);
        }
        if (retries == 0) break;
    }
    Report_Fault(fault::kProgramNoAnswer);
    return false;
}

bool TForm_MAIN::KDX6_WriteSystemSpace(std::uint8_t area, std::uint32_t first_sector,
                                       std::uint16_t packets) {
    using namespace protocol;
    const BusyFlagClaim busy(Flag_test_busy, dialogs,
                             "KDX6_program_sKDX6_WriteSystemSpace, (Flag_test_busy  = TRUE)");
    if (!busy) return false;
    const std::uint64_t start = std::uint64_t{first_sector} * kSectorSize;
    for (unsigned retries = Retry_Count;; --retries) {
        const sector::Bytes header{0x04, kWriteSystemSpace, area,
                                   static_cast<std::uint8_t>(packets >> 8),
                                   static_cast<std::uint8_t>(packets)};
        if (Send_Raw(*this, header, kMappedTotalMs, kMappedTryMs)) {
            bool sent = true;
            for (std::uint32_t i = 0; i < packets && sent; ++i) {
                // Each packet is the next 4096 bytes of the image, erased flash past its end.
                const std::uint64_t at = start + std::uint64_t{i} * kPacketSize;
                const sector::Bytes block = sector::block_at(Card_Image, at);
                if (!Send_Data_Packet(*this, block.data(), kPacketTryMs, kPacketTryMs)) {
                    Memo1.add("send_write_pkg_no_response,pkg: " + std::to_string(i));
                    Pause_Link(kGen45PacketPauseMs);
                    sent = false;
                }
            }
            if (sent) return true;
        }
        if (retries == 0) break;
    }
    Report_Fault(fault::kProgramNoAnswer);
    return false;
}

}  // namespace kadexa
