/*
 * Follows erase commands cycle by cycle: five cycles must match in data and address, and the sixth
 * selects chip or sector erase. step_ carries the progress between writes.
 */
#include "sim/nor_flash.h"

namespace kadexa::sim {

namespace {

constexpr std::uint8_t kSequence[] = {0xAA, 0x55, 0x80, 0xAA, 0x55};
constexpr std::uint8_t kChipErase = 0x10;
constexpr std::uint8_t kSectorErase = 0x30;
constexpr std::uint8_t kReset = 0xF0;

}  // namespace

bool NorDecoder::expected(std::uint16_t address, std::uint8_t data) const {
    const bool second = step_ == 1 || step_ == 4;
    return data == kSequence[step_] && address == (second ? unlock_.second : unlock_.first);
}

std::optional<NorCommand> NorDecoder::write(std::uint16_t address, std::uint8_t data) {
    if (data == kReset) {
        step_ = 0;
        return std::nullopt;
    }
    if (step_ == 5) {
        step_ = 0;
        if (data == kChipErase && address == unlock_.first)
            return NorCommand{NorErase::Chip, address};
        // Any address will do here, since it names the sector to erase; chip erase insists on the
        // first unlock address.
        if (data == kSectorErase) return NorCommand{NorErase::Sector, address};
        return std::nullopt;
    }
    if (expected(address, data)) {
        ++step_;
        return std::nullopt;
    }
    // A broken sequence returns the chip to reading; the byte may begin a new sequence.
    step_ = 0;
    // Example: after AA, 55, another AA at the first address is not the expected 80, but it counts
    // as cycle 1, so 55 may follow.
    if (expected(address, data)) step_ = 1;
    return std::nullopt;
}

std::uint16_t gen1_cycle_address(std::uint8_t data, UnlockAddresses unlock) {
    if (data == 0x55) return unlock.second;
    if (data == kSectorErase) return 0;  // inside the selected sector
    return unlock.first;
}

}  // namespace kadexa::sim
