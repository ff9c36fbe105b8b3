// Generations III to VI: a raw header, then 16 blocks of 4096 bytes pulled one by one or
// sent one by one, each answered. Generation III programs in place; pairs share an erase.
#include <algorithm>
#include <utility>

#include "core/app/fault_codes.h"
#include "core/device/proven_read.h"
#include "core/device/sector_frames.h"
#include "core/device/sector_helpers.h"
#include "core/link/link.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

bool is_blank(const std::vector<std::uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; });
}

// Reading both sectors of the pair costs less than erasing it, by what this card has shown;
// until an erase and a read have been timed there is nothing to judge by.
bool blank_check_pays(const CardSpeed& speed) {
    return speed.first_erase_ms > 0 && speed.sectors_read > 0 &&
           2 * speed.read_ms < speed.first_erase_ms * speed.sectors_read;
}

// Both sectors of the pair read, and nothing but 0xFF: the erase would change nothing. A read
// that fails leaves the decision to the erase.
bool Pair_Is_Blank(TForm_MAIN& f, std::uint32_t first, std::uint32_t partner) {
    if (!blank_check_pays(f.Card_Speed)) return false;
    for (const std::uint32_t s : {first, partner})
        if (!f.KDX3_Function_ReadSector(static_cast<std::uint16_t>(s)) || !is_blank(f.Bulk_Stream))
            return false;
    return true;
}

// The pair erase, the first one timed for the blank check.
bool Timed_Pair_Erase(TForm_MAIN& f, const sector::Bytes& erase) {
    using namespace protocol;
    const std::uint64_t start = f.loop.now_ms();
    if (!Send_Raw(f, erase, kLongOperationMs, kLongOperationMs)) return false;
    if (f.Card_Speed.first_erase_ms == 0)
        f.Card_Speed.first_erase_ms = std::max<std::uint64_t>(1, f.loop.now_ms() - start);
    return true;
}

}  // namespace

bool TForm_MAIN::KDX3_Function_ReadSector(std::uint16_t s) {
    const std::uint64_t start = loop.now_ms();
    return Took_Block(*this, device::gen3_read(link(), s), start);
}

bool Send_Sector_Packets(TForm_MAIN& f, const std::vector<std::uint8_t>& block, int total_ms,
                         int try_ms, std::uint32_t& failed_offset) {
    const std::optional<std::uint32_t> lost =
        device::send_block(f.link(), block, {total_ms, try_ms});
    if (lost) failed_offset = *lost;
    return !lost;
}

bool TForm_MAIN::KDX3_Function_ProgramSector(std::uint16_t s) {
    using namespace protocol;
    const SectorRecord rec = Sector_Record(*this, s);
    // The erase stands before the loop, so a retry sends the header and all sixteen packets again
    // without erasing. An unanswered header ends the program at once, and only a lost packet uses
    // up a retry.
    if (rec.Rewrite && !Erase_Before_Program(*this, s)) return false;
    if (!rec.Data) return true;
    unsigned retries = Retry_Count;
    for (;;) {
        const sector::Bytes block =
            Sector_Source_Block(*this, s, s == 1 || Source_Is_Card || Image_Is_Plain);
        if (!Send_Raw(*this, sector::header7(s == 1 ? kProgramSystem : kProgramSector, s),
                      kStandardTotalMs, kStandardTryMs)) {
            Report_Fault(fault::kProgramNoAnswer);
            return false;
        }
        std::uint32_t failed = 0;
        if (Send_Sector_Packets(*this, block, kPacketTryMs, kPacketTryMs, failed)) return true;
        if (retries == 0) {
            Report_Fault(fault::kProgramNoAnswer);
            return false;
        }
        --retries;
    }
}

// Makes one attempt and reports no fault, leaving both to the caller. A stream that ends before
// position + 64 KB is filled up with 0xFF by block_at.
bool TForm_MAIN::WriteBack_Sector(std::uint16_t s, const std::vector<std::uint8_t>& stream,
                                  std::size_t position) {
    using namespace protocol;
    if (!Send_Raw(*this, sector::header7(s == 1 ? kProgramSystem : kProgramSector, s),
                  kStandardTotalMs, kStandardTryMs))
        return false;
    std::uint32_t failed = 0;
    return Send_Sector_Packets(*this, sector::block_at(stream, position), kStandardTotalMs,
                               kStandardTryMs, failed);
}

bool KDX3_Erase_Pair(TForm_MAIN& f, std::uint32_t value) {
    using namespace protocol;
    if (value > 0xFFFF) return false;
    const std::uint32_t partner = sector::pair_partner(value);
    const sector::Bytes erase{kErasePair, static_cast<std::uint8_t>(value >> 8),
                              static_cast<std::uint8_t>(value)};
    if (Sector_Record(f, partner).Rewrite) {
        if (value > partner) return true;  // erased together with the partner
        return Pair_Is_Blank(f, value, partner) || Timed_Pair_Erase(f, erase);
    }
    // The partner's data must survive the erase: without a proven copy the pair stays as it
    // is, for a copy with a byte changed on the line would be programmed as the partner.
    if (!device::read_sector_proven(f, partner, true)) return false;
    f.Partner_Save = f.Bulk_Stream;
    if (!Timed_Pair_Erase(f, erase)) return false;
    if (!f.WriteBack_Sector(static_cast<std::uint16_t>(partner), f.Partner_Save, 0)) return false;
    f.Written_Back.emplace_back(partner, f.Partner_Save);
    return true;
}

std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> take_written_back(TForm_MAIN& f) {
    return std::exchange(f.Written_Back, {});
}

}  // namespace kadexa
