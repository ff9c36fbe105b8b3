// The answers of a generation III-VI self-test step: after the flash erase, progress marks
// "[" and "\" for every sector group, then "Z" and the command's sequence number, or 0xD0
// where a group fails. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/sim_types.h"

namespace kadexa::sim {

struct TimedAnswer {
    Micros at;
    Bytes bytes;
};

struct QcPlan {
    int step = 0;                // 0 STEP1 (blank), 1 STEP2 (loop)
    std::uint32_t groups = 128;  // generation III: its sectors; others: 128 groups
    std::uint8_t sequence = 0;
    Micros start = 0;
    Micros erase_time = 0;
    Micros mark_interval = 0;
    std::optional<std::uint32_t> fail_group;
    bool fail_in_write = false;  // the failure comes after the group's first "[", else after "\"
};

// STEP1 marks a group "[" (erase), "[" (read), "\" (compare); STEP2 "[" (write), "\" (verify).
std::vector<TimedAnswer> qc_stream(const QcPlan& plan);

}  // namespace kadexa::sim
