// How long the simulated firmware takes for each operation. The host holds the firmware only
// to its standard chip-erase times; the rest are this firmware's choices (see README.md).
#pragma once

#include "sim/sim_types.h"

namespace kadexa::sim::timing {

inline constexpr Micros kGen1ChipErase = 36000 * kMs;  // standard time 33600 ms
inline constexpr Micros kGen2ChipErase = 27000 * kMs;  // standard time 25200 ms
inline constexpr Micros kGen1FastChipErase = 20000 * kMs;
inline constexpr Micros kGen2FastChipErase = 15000 * kMs;
inline constexpr Micros kSectorErase = 700 * kMs;           // one 64 KB NOR sector
inline constexpr Micros kBootBlockErase = 400 * kMs;        // one 8 KB block of generation II
inline constexpr Micros kProgram64K = 500 * kMs;            // generations I and II, 64 KB write
inline constexpr Micros kCheckSector = 50 * kMs;            // sum and XOR of a sector
inline constexpr Micros kQcBlankSector = 100 * kMs;         // generations I and II, STEP1
inline constexpr Micros kQcLoopSector = 500 * kMs;          // generations I and II, STEP2
inline constexpr Micros kNorPacket = 4 * kMs;               // generation III, 4096 bytes
inline constexpr Micros kManagedPacket = 2 * kMs;           // generations IV to VI, 4096 bytes
inline constexpr Micros kPullFetch = 500;                   // reading 4096 bytes for a pull
inline constexpr Micros kPairErase = 1000 * kMs;            // generation III, 128 KB
inline constexpr Micros kNorChipErasePerSector = 20 * kMs;  // generation III whole flash
inline constexpr Micros kManagedChipErase = 10000 * kMs;    // generations IV to VI
inline constexpr Micros kQcMark = 25 * kMs;                 // between self-test progress marks
// A command, frame or data phase left unfinished this long is abandoned.
inline constexpr Micros kInputTimeout = 500 * kMs;

}  // namespace kadexa::sim::timing
