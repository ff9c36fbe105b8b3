// Generations III to VI: a raw header, then 16 blocks of 4096 bytes pulled one by one or
// sent one by one, each answered. Generation III programs in place; pairs share an erase.
#include "core/app/fault_codes.h"
#include "core/device/sector_frames.h"
#include "core/link/protocol_constants.h"
#include "core/tform_main.h"

namespace kadexa {

bool TForm_MAIN::Read_Sector_Bulk(const std::vector<std::uint8_t>& header,
                                  const std::vector<std::uint8_t>& pull, int total_ms, int try_ms) {
    using namespace protocol;
    for (unsigned attempt = 0; attempt <= Retry_Count; ++attempt) {
        Bulk_Stream.clear();
        Receive_Mode = 1;
        Reply_Received = false;
        Rx_Count = static_cast<std::int32_t>(kSectorSize);
        if (!Send_Raw(header, total_ms, try_ms)) {
            Bulk_Stream.clear();
            return false;  // an unanswered header ends the read at once
        }
        Receive_Mode = 0;
        Bulk_Stream.clear();
        while (Bulk_Stream.size() < kSectorSize) {
            const std::size_t before = Bulk_Stream.size();
            Rx_Count = static_cast<std::int32_t>(kPacketSize);
            // A block that comes short or long ends the attempt: the next block would land
            // at the wrong place in the sector.
            if (!Send_Raw(pull, total_ms, try_ms) || Bulk_Stream.size() != before + kPacketSize)
                break;
        }
        Receive_Mode = 1;
        if (Bulk_Stream.size() == kSectorSize) {
            StaticText_Status2.caption.clear();
            return true;
        }
    }
    Report_Fault(fault::kReadIncomplete);
    Bulk_Stream.clear();
    return false;
}

bool TForm_MAIN::KDX3_Function_ReadSector(std::uint16_t s) {
    using namespace protocol;
    return Read_Sector_Bulk(sector::header7(s == 1 ? kReadSystem : kReadSector, s), {kPull},
                            kStandardTotalMs, kStandardTryMs);
}

bool TForm_MAIN::Send_Sector_Packets(const std::vector<std::uint8_t>& block, int total_ms,
                                     int try_ms, std::uint32_t& failed_offset) {
    using namespace protocol;
    for (std::uint32_t k = 0; k < kPacketsPerSector; ++k) {
        if (!Send_Data_Packet(block.data() + k * kPacketSize, total_ms, try_ms)) {
            failed_offset = k * kPacketSize;
            return false;
        }
    }
    return true;
}

bool TForm_MAIN::KDX3_Function_ProgramSector(std::uint16_t s) {
    using namespace protocol;
    const SectorRecord rec = Sector_Record(s);
    if (rec.Rewrite && !Erase_Before_Program(s)) return false;
    if (!rec.Data) return true;
    unsigned retries = Retry_Count;
    for (;;) {
        const sector::Bytes block = Sector_Source_Block(s, s == 1 || Source_Is_Card);
        if (!Send_Raw(sector::header7(s == 1 ? kProgramSystem : kProgramSector, s),
                      kStandardTotalMs, kStandardTryMs)) {
            Report_Fault(fault::kProgramNoAnswer);
            return false;
        }
        std::uint32_t failed = 0;
        if (Send_Sector_Packets(block, kPacketTryMs, kPacketTryMs, failed)) return true;
        if (retries == 0) {
            Report_Fault(fault::kProgramNoAnswer);
            return false;
        }
        --retries;
    }
}

bool TForm_MAIN::WriteBack_Sector(std::uint16_t s, const std::vector<std::uint8_t>& stream,
                                  std::size_t position) {
    using namespace protocol;
    if (!Send_Raw(sector::header7(s == 1 ? kProgramSystem : kProgramSector, s), kStandardTotalMs,
                  kStandardTryMs))
        return false;
    std::uint32_t failed = 0;
    return Send_Sector_Packets(sector::block_at(stream, position), kStandardTotalMs, kStandardTryMs,
                               failed);
}

bool TForm_MAIN::KDX3_Erase_Pair(std::uint32_t value) {
    using namespace protocol;
    if (value > 0xFFFF) return false;
    const std::uint32_t partner = sector::pair_partner(value);
    const sector::Bytes erase{kErasePair, static_cast<std::uint8_t>(value >> 8),
                              static_cast<std::uint8_t>(value)};
    if (Sector_Record(partner).Rewrite) {
        if (value > partner) return true;  // erased together with the partner
        return Send_Raw(erase, kLongOperationMs, kLongOperationMs);
    }
    // The partner's data must survive the erase: without a good copy the pair stays as it is.
    if (!KDX3_Function_ReadSector(static_cast<std::uint16_t>(partner))) return false;
    Partner_Save = Bulk_Stream;
    if (!Send_Raw(erase, kLongOperationMs, kLongOperationMs)) return false;
    return WriteBack_Sector(static_cast<std::uint16_t>(partner), Partner_Save, 0);
}

}  // namespace kadexa
