// The command decoder of one NOR flash chip: the six-cycle unlock sequences of chip erase
// and sector erase, as a real chip checks them (address and data of every cycle); any
// wrong or missing cycle returns the chip to reading and erases nothing.
//
// Example: NorDecoder chip({0xAAAA, 0x5555}); for each cycle: if (chip.write(a, d)) ...
#pragma once

#include <cstdint>
#include <optional>

namespace kadexa::sim {

struct UnlockAddresses {
    std::uint16_t first;   // cycles 1, 3, 4 and 6 of chip erase
    std::uint16_t second;  // cycles 2 and 5
};

enum class NorErase { Chip, Sector };

struct NorCommand {
    NorErase kind;
    std::uint16_t address;  // of the last cycle: where a sector erase applies
};

class NorDecoder {
public:
    explicit NorDecoder(UnlockAddresses unlock) : unlock_(unlock) {}
    // One bus write cycle; returns the erase it completes, if any.
    std::optional<NorCommand> write(std::uint16_t address, std::uint8_t data);
    void reset() { step_ = 0; }
    int step() const { return step_; }

private:
    bool expected(std::uint16_t address, std::uint8_t data) const;

    UnlockAddresses unlock_;
    int step_ = 0;  // cycles of the sequence accepted so far
};

// Generation I's firmware writes a command byte at the address that byte belongs to.
std::uint16_t gen1_cycle_address(std::uint8_t data, UnlockAddresses unlock);

inline constexpr UnlockAddresses kGen1Unlock{0x5555, 0x2AAA};
inline constexpr UnlockAddresses kGen2Unlock{0xAAAA, 0x5555};

}  // namespace kadexa::sim
