// Generations I and II: framed sector select, then 64 KB moved raw with a (sum, xor) answer.
#include <array>

#include "core/app/check_values.h"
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
    using namespace protocol;
    if (!Send_Framed(f, {0x82, kSelectSector, s}, 0, kStandardTotalMs, kStandardTryMs))
        return false;
    if (f.Device_Generation != Generation::KDX1) return true;
    return Send_Framed(f, {0x82, kSelectSecond, 0x00}, 0, kStandardTotalMs, kStandardTryMs);
}

bool TForm_MAIN::KDX1_2_Function_ReadSector(std::uint8_t s) {
    using namespace protocol;
    const std::uint8_t zero = 0x00;
    std::string_view code = fault::kReadNoData;
    CheckPair mine;
    std::uint8_t card_sum = 0, card_xor = 0;
    for (unsigned attempt = 0; attempt <= Retry_Count; ++attempt) {
        // A select or read command left unanswered means no data will follow this attempt.
        if (!KDX1_2_Select_Sector(*this, s) || !Send_Framed(*this, {0x83, kRead64K, 0xFF, 0xFF}, 0,
                                                            kStandardTotalMs, kStandardTryMs)) {
            code = fault::kReadNoData;
            continue;
        }
        link::Link& l = link();
        l.expect_bulk(kSectorSize);
        l.write({&zero, 1});
        l.wait_for_reply(loop.now_ms() + kSector64KMs);
        l.packet_mode();
        if (l.bulk().size() != kSectorSize) {
            code = fault::kReadNoData;
            l.write({&zero, 1});
            continue;
        }
        mine = check_pair(l.bulk());
        l.expect_packet();
        l.write({&zero, 1});
        if (!l.wait_for_reply(loop.now_ms() + kPresenceTryMs)) {
            code = fault::kReadIncomplete;
            continue;
        }
        const std::span<const std::uint8_t> rx = l.rx();
        if (rx[1] == kDataAnswer && rx[2] == mine.sum && rx[3] == mine.xr) {
            StaticText_Status2.caption.clear();
            return true;
        }
        code = fault::kReadChecksum;
        card_sum = rx[2];
        card_xor = rx[3];
    }
    Report_Fault(code);
    if (code == fault::kReadChecksum) {
        Memo1.add("Error sector No. : " + hex_bytes_text(std::array{s}));
        Memo1.add("CheckSum (File Manager): " + hex_bytes_text(std::array{mine.sum, mine.xr}));
        Memo1.add("CheckSum (Cartridge)   : " + hex_bytes_text(std::array{card_sum, card_xor}));
    }
    link().drop_bulk();
    return false;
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
