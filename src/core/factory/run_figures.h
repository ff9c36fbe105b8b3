// The figures a programming, verify, check or read run shows: job addresses, the sector
// counts of the sector table, progress positions and the clamps of the read range.
// Example: StaticText_PROG_Size.caption = factory::end_address_text(marked);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/device/device_state.h"

namespace kadexa::factory {

// The byte address after n sectors as 8 hexadecimal digits: n x 65536 - 1, "00000000" for 0.
[[nodiscard]] std::string end_address_text(std::uint32_t n);
// The same figure without the zero case, cut to 32 bits: "FFFFFFFF" for 0.
[[nodiscard]] std::string job_size_text(std::uint32_t n);

enum class Marked { DataOrRewrite, Rewrite };
// Entries among the first limit of the table that the run takes.
[[nodiscard]] std::uint32_t count_marked(std::span<const SectorRecord> table, std::uint32_t limit,
                                         Marked which);

// done of total as a position of a bar with max; full when total is 0.
[[nodiscard]] int bar_position(std::uint32_t done, std::uint32_t total, int max);

// What a run shows of its progress: the phase, then "12 of 48 sectors" (or "25%" for a run
// counted in percent) and, once a second of work gives a measured rate, ", about 0:35 left".
[[nodiscard]] std::string progress_text(const std::string& phase, std::uint32_t done,
                                        std::uint32_t total, std::uint64_t elapsed_ms,
                                        bool sectors);

// A range end typed as hexadecimal: one to eight hexadecimal digits, else nothing.
[[nodiscard]] std::optional<std::uint32_t> hex_sector_text(const std::string& text);

struct ReadRange {
    int start = 0, stop = 0;
};
// After a click on the start: kept inside [min, max]; the stop follows up to the start.
[[nodiscard]] ReadRange clamp_read_start(ReadRange r, int min, int max);
// After a click on the stop: past either end it wraps to the maximum; the start follows down.
[[nodiscard]] ReadRange clamp_read_stop(ReadRange r, int min, int max);

}  // namespace kadexa::factory
