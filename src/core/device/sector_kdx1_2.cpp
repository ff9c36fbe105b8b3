// Generations I and II: the read door and the program of a sector, 64 KB moved raw with a
// (sum, xor) answer.
#include <array>

#include "core/app/fault_codes.h"
#include "core/device/identification.h"
#include "core/device/proven_read.h"
#include "core/device/sector_frames.h"
#include "core/device/sector_helpers.h"
#include "core/link/link.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

bool KDX1_2_Select_Sector(TForm_MAIN& f, std::uint8_t s) {
    return device::gen12_select(f.link(), device::geometry_of(f), s);
}

bool TForm_MAIN::KDX1_2_Function_ReadSector(std::uint8_t s) {
    const std::uint64_t start = loop.now_ms();
    return Took_Block(*this, device::gen12_read(link(), device::geometry_of(*this), s), start);
}

bool Erase_Before_Program(TForm_MAIN& f, std::uint32_t s) {
    device::forget_unreliable_read(f);
    for (int i = 0; i < 3; ++i) {
        if (f.Erase_Flash(1, s)) return true;
        // The partner's reads already disagreed as often as they may: the pair stays as it is.
        if (!device::unreliable_read_text(f).empty()) return false;
    }
    f.Report_Fault(fault::kEraseFailed);
    return false;
}

bool TForm_MAIN::KDX1_2_Function_ProgramSector(std::uint8_t s) {
    using namespace protocol;
    const SectorRecord rec = Sector_Record(*this, s);
    unsigned retries = Retry_Count;
    for (;;) {
        if (rec.Rewrite && !Erase_Before_Program(*this, s)) return false;
        if (!rec.Data) return true;
        const sector::Bytes block =
            Sector_Source_Block(*this, s, s == 1 || Source_Is_Card || Image_Is_Plain);
        if (!KDX1_2_Select_Sector(*this, s) || !Send_Framed(*this, {0x83, kWrite64K, 0xFF, 0xFF}, 0,
                                                            kStandardTotalMs, kStandardTryMs)) {
            Report_Fault(fault::kProgramNoAnswer);
            return false;
        }
        link::Link& l = link();
        for (std::uint32_t k = 0; k < kPacketsPerSector; ++k)
            l.write({block.data() + k * kPacketSize, kPacketSize});
        l.expect_packet();
        if (!l.wait_for_reply(loop.now_ms() + kSector64KMs)) {
            Report_Fault(fault::kProgramNoAnswer);
            return false;
        }
        const std::span<const std::uint8_t> rx = l.rx();
        if (rx[1] == kDataAnswer && rx[2] == rec.Sum && rx[3] == rec.Xor) return true;
        if (retries == 0) {
            Report_Fault(fault::kProgramChecksum);
            Memo1.add("Error sector No. : " + hex_bytes_text(std::array{s}));
            return false;
        }
        --retries;
    }
}

}  // namespace kadexa
