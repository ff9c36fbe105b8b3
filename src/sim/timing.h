// How long the simulated firmware takes for each operation: a setting of the card, with the
// defaults below. The host holds the firmware only to its standard chip-erase times; every
// figure here is this simulator's choice (see README.md), listed by `kadexa-sim --help`.
#pragma once

#include <array>
#include <string_view>

#include "sim/sim_types.h"

namespace kadexa::sim {

struct CardTiming {
    Micros gen1_chip_erase = 36000 * kMs;  // standard time 33600 ms
    Micros gen2_chip_erase = 27000 * kMs;  // standard time 25200 ms
    Micros gen1_fast_chip_erase = 20000 * kMs;
    Micros gen2_fast_chip_erase = 15000 * kMs;
    Micros sector_erase = 700 * kMs;              // one 64 KB NOR sector
    Micros boot_block_erase = 400 * kMs;          // one 8 KB block of generation II
    Micros program_64k = 500 * kMs;               // generations I and II, 64 KB write
    Micros check_sector = 50 * kMs;               // sum and XOR of a sector
    Micros qc_blank_sector = 100 * kMs;           // generations I and II, STEP1
    Micros qc_loop_sector = 500 * kMs;            // generations I and II, STEP2
    Micros nor_packet = 4 * kMs;                  // generation III, 4096 bytes
    Micros managed_packet = 2 * kMs;              // generations IV to VI, 4096 bytes
    Micros pull_fetch = 500;                      // reading 4096 bytes for a pull
    Micros pair_erase = 1000 * kMs;               // generation III, 128 KB
    Micros nor_chip_erase_per_sector = 20 * kMs;  // generation III whole flash
    Micros managed_chip_erase = 10000 * kMs;      // generations IV to VI
    Micros qc_mark = 25 * kMs;                    // between self-test progress marks
};

// Each figure by its option name, for --card-time NAME=MS and the help text.
struct CardTimingField {
    std::string_view name;
    Micros CardTiming::*field;
    std::string_view what;
};
inline constexpr std::array<CardTimingField, 17> kCardTimingFields{{
    {"chip-erase-1", &CardTiming::gen1_chip_erase, "generation I chip erase (standard 33600)"},
    {"chip-erase-2", &CardTiming::gen2_chip_erase, "generation II chip erase (standard 25200)"},
    {"fast-chip-erase-1", &CardTiming::gen1_fast_chip_erase, "the same with --fast-erase"},
    {"fast-chip-erase-2", &CardTiming::gen2_fast_chip_erase, "the same with --fast-erase"},
    {"sector-erase", &CardTiming::sector_erase, "generations I and II, one 64 KB sector"},
    {"boot-block-erase", &CardTiming::boot_block_erase, "generation II, one 8 KB boot block"},
    {"program-64k", &CardTiming::program_64k, "generations I and II, a 64 KB write"},
    {"check-sector", &CardTiming::check_sector, "generations I and II, a sector's sum and XOR"},
    {"qc-blank-sector", &CardTiming::qc_blank_sector, "generations I and II, Q.C. STEP1 a sector"},
    {"qc-loop-sector", &CardTiming::qc_loop_sector, "generations I and II, Q.C. STEP2 a sector"},
    {"nor-packet", &CardTiming::nor_packet, "generation III, writing a 4096-byte packet"},
    {"managed-packet", &CardTiming::managed_packet, "generations IV to VI, a 4096-byte packet"},
    {"pull", &CardTiming::pull_fetch, "generations III to VI, fetching 4096 bytes for a pull"},
    {"pair-erase", &CardTiming::pair_erase, "generations III to V, a 128 KB pair erase"},
    {"chip-erase-3-sector", &CardTiming::nor_chip_erase_per_sector,
     "generation III whole-flash erase, per sector"},
    {"chip-erase-managed", &CardTiming::managed_chip_erase, "generations IV to VI whole flash"},
    {"qc-mark", &CardTiming::qc_mark, "generations III to VI, between self-test marks"},
}};

namespace timing {
// A command, frame or data phase left unfinished this long is abandoned.
inline constexpr Micros kInputTimeout = 500 * kMs;
}  // namespace timing

}  // namespace kadexa::sim
