// What a cartridge's identify answer says: its generation, line settings, size, geometry and
// the operation-log lines that name it; and how its numbers are shown.
// Example: auto id = identify_cartridge(answer, kEditionCustomer); if (id.fault.empty()) ...
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/device/generation.h"
#include "core/link/serial_port.h"

namespace kadexa {

struct Identification {
    std::string fault;  // empty when recognised; else fault::kUnknownType or kNotConfigured
    Generation generation = Generation::KDX1;
    LineSettings line;
    std::uint32_t sector_count = 1;
    bool two_chips = false;
    std::uint8_t sectors_per_chip = 0;
    std::uint16_t unit_count = 0;   // generation V and the VI test card: U
    std::uint32_t unit_count6 = 0;  // generation VI: the 32-bit size N
    std::uint16_t map_sector_a = 0, map_sector_b = 0, map_first_a = 0, map_first_b = 0,
                  map_last_a = 0, map_last_b = 0;
    std::vector<std::string> memo_lines;  // each group ends with an empty line
    bool send_command_mode = false;       // the VI test card gets 0xAA right away
    bool gen6_parameters = false;         // generation VI: derive its file-system parameters
};

// A generation-VI size beyond this is a corrupt answer (2^24 units of 64 KB = 1 TB).
inline constexpr std::uint32_t kMaxUnits6 = 1u << 24;

// True when the answer holds everything its length byte declares (0xC0, the eight ID bytes
// and, from generation II on, the type byte). A first chunk may be cut short, and a short one
// names no generation: it leaves the rest of Rx_Buffer from an earlier answer.
bool identify_answer_complete(std::span<const std::uint8_t> answer);

// answer: the identify reply as collected (length byte, 0xC0, 8 ID bytes, type, extension).
// Edition 0 takes an unconfigured card (type 0) for type 0x84.
Identification identify_cartridge(std::span<const std::uint8_t> answer, std::uint8_t edition);

// "00 01 2C 5A": each byte as two upper-case hexadecimal digits, single blanks between.
std::string hex_bytes_text(std::span<const std::uint8_t> bytes);
// "00012C5A".
std::string hex_bytes_compact(std::span<const std::uint8_t> bytes);

// How a generation-III serial number is shown: two number ranges carry "RR" labels.
std::string kdx3_serial_display(const std::array<std::uint8_t, 4>& serial);

}  // namespace kadexa
