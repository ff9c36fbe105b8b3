// Erase_Flash: a whole chip or one sector (a sector pair on generations III-V), with the
// unlock sequences of generations I and II and their standard chip-erase times.
#include "core/app/fault_codes.h"
#include "core/device/sector_frames.h"
#include "core/device/sector_helpers.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

bool Timed_Chip_Erase(TForm_MAIN& f, std::initializer_list<std::uint8_t> command,
                      std::uint32_t value, std::uint32_t second_chip, int standard_ms) {
    using namespace protocol;
    const std::uint64_t start = f.loop.now_ms();
    const bool ok = Send_Framed(f, command, 0, kLongOperationMs, kStandardTryMs);
    const std::uint64_t t = f.loop.now_ms() - start;
    if (value == f.Device_FirstChip) f.Memo1.add("Chip 0: " + std::to_string(t) + " ms");
    if (value == second_chip) f.Memo1.add("Chip 1: " + std::to_string(t) + " ms");
    if (ok && t < static_cast<std::uint64_t>(standard_ms)) {
        f.Memo1.add("Standard time is " + std::to_string(standard_ms) + " ms");
        f.Log_Fault(fault::kEraseTooFast);
        return false;
    }
    return ok;
}

// Sends the select and value pairs in the order gen2_unlock gives them. A false result may leave
// the sequence half sent, so callers stop there as well.
bool KDX2_Unlock(TForm_MAIN& f, std::uint8_t value) {
    using namespace protocol;
    for (const auto& [select, v] : sector::gen2_unlock(value))
        if (!Send_Framed(f, {0x82, select, v}, 0, kStandardTotalMs, kStandardTryMs)) return false;
    return true;
}

}  // namespace

bool TForm_MAIN::Erase_Flash(int mode, std::uint32_t value) {
    using namespace protocol;
    const auto v = static_cast<std::uint8_t>(value);
    switch (Device_Generation) {
        case Generation::KDX1: {
            // Sector numbers are one byte here. Without this check 256 would narrow to 0 and the
            // wrong sector would be erased.
            if (value > 0xFF) return false;
            if (!Send_Framed(*this, {0x82, kSelectSector, v}, 0, kStandardTotalMs, kStandardTryMs))
                return false;
            // These five bytes are the same for both erases; the sixth decides, 0x10 for the whole
            // chip and 0x30 for the selected sector.
            for (std::uint8_t b : {0xAA, 0x55, 0x80, 0xAA, 0x55})
                if (!Send_Framed(*this, {0x82, kFlashCommand, b}, 0, kStandardTotalMs,
                                 kStandardTryMs))
                    return false;
            if (mode == 0)
                return Timed_Chip_Erase(*this, {0x82, kFlashCommand, 0x10}, value, 64,
                                        kGen1ChipEraseStandardMs);
            return Send_Framed(*this, {0x82, kFlashCommand, 0x30}, 0, kLongOperationMs,
                               kStandardTryMs);
        }
        case Generation::KDX2: {
            if (value > 0xFF) return false;
            if (mode == 0) {
                return KDX2_Unlock(*this, v) &&
                       Send_Framed(*this, {0x82, kAddressHigh, 0xAA}, 0, kStandardTotalMs,
                                   kStandardTryMs) &&
                       Send_Framed(*this, {0x82, kAddressLow, 0xAA}, 0, kStandardTotalMs,
                                   kStandardTryMs) &&
                       Timed_Chip_Erase(*this, {0x82, kWriteDataByte, 0x10}, value, 128,
                                        kGen2ChipEraseStandardMs);
            }
            // One unlock and one erase command are enough, unless the sector is made of eight
            // blocks that must be erased one by one.
            if (!sector::gen2_eight_blocks(value))
                return KDX2_Unlock(*this, v) && Send_Framed(*this, {0x82, kWriteDataByte, 0x30}, 0,
                                                            kLongOperationMs, kStandardTryMs);
            // The low address steps by 32, from 0 to 224, and each block needs its own unlock. A
            // failure midway leaves the earlier blocks erased.
            for (std::uint8_t i = 0; i < 8; ++i) {
                if (!KDX2_Unlock(*this, v) ||
                    !Send_Framed(*this, {0x82, kAddressLow, static_cast<std::uint8_t>(i * 32)}, 0,
                                 kStandardTotalMs, kStandardTryMs) ||
                    !Send_Framed(*this, {0x82, kWriteDataByte, 0x30}, 0, kLongOperationMs,
                                 kStandardTryMs))
                    return false;
            }
            return true;
        }
        case Generation::KDX3:
        case Generation::KDX4:
        case Generation::KDX5:
            if (mode == 0) return Send_Raw(*this, {kEraseChip}, kLongOperationMs, kChipEraseTryMs);
            // The full 32-bit value is passed on, not the narrowed v, since sector numbers here
            // can exceed 255.
            return KDX3_Erase_Pair(*this, value);
        default:
            return false;  // generation VI has no erase
    }
}

}  // namespace kadexa
