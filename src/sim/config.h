// What a simulated cartridge is: generation, identification, size, link speed and faults.
// Filled by the kadexa-sim options or by a test; check_config() says what does not fit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/timing.h"

namespace kadexa::sim {

// The serial link: bytes per second each way (0: no pacing), a delay before every answer,
// and the USB packet size in which long answers reach the host.
struct LinkConfig {
    std::uint32_t bytes_per_second = 1'000'000;
    std::uint32_t latency_us = 1000;
    std::uint32_t chunk_bytes = 64;
};

// Injected faults; a count of 0 switches the fault off. Counts are 1-based.
struct Faults {
    std::uint64_t drop_unit = 0;      // the Nth command or data packet is lost on its way in
    std::uint64_t bad_checksum = 0;   // the Nth answer frame carries a wrong checksum
    std::uint64_t bad_sums = 0;       // the Nth (sum, xor) answer is wrong
    std::uint64_t corrupt_block = 0;  // one byte of the Nth bulk block is flipped
    // From the Nth bulk block on, one byte of every block is flipped, each time another one:
    // a link so noisy that no two reads agree.
    std::uint64_t corrupt_blocks_from = 0;
    std::uint64_t unplug_after = 0;  // the card disappears after its Nth command or packet
    bool fast_erase = false;         // chip erase faster than the standard time
    std::optional<std::uint32_t> qc_fail_sector;  // the self-test fails at this sector
    bool qc_fail_in_write = false;                // ... while writing it (else while verifying it)
};

struct Config {
    int generation = 2;                // 1 to 6
    std::optional<std::uint8_t> type;  // identify type byte; default: the generation's first
    std::array<std::uint8_t, 4> aux{0x00, 0x00, 0x00, 0x01};
    std::array<std::uint8_t, 4> serial{0x00, 0x01, 0x2C, 0x5A};
    std::optional<std::uint32_t> units;  // size of generations V and VI in 64 KB units
    LinkConfig link;
    Faults faults;
    CardTiming timing;     // the firmware's own times
    bool verbose = false;  // log every command, not only refusals and faults
};

// Empty when the configuration describes a possible card, else what is wrong.
std::string check_config(const Config& config);

}  // namespace kadexa::sim
