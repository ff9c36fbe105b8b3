// The time a data-set install has left, as the installer screen words it: the units still to
// be written at the tool's pace, in whole minutes, and nothing once under a second is left.
// Example: const auto t = bmw::time_left_text(bmw::time_left_ms(done, total), 0, false);
#pragma once

#include <cstdint>
#include <string>

namespace kadexa::bmw {

// What one 64 KB unit takes to program on a generation-VI tool.
inline constexpr std::uint32_t kMsPerUnit = 279;

// Screens at most this high get the short texts and the copy of the update line.
inline constexpr int kSmallScreenHeight = 768;

// The bundle's size rounded down is its total and each entry's units are rounded up, so the
// count can pass the total; then one unit is taken to be left.
constexpr std::uint64_t time_left_ms(std::uint32_t done, std::uint32_t total) {
    const std::uint32_t left = done > total ? 1 : total - done;
    return std::uint64_t{left} * kMsPerUnit;
}

struct TimeLeftText {
    std::string label;          // Label_show_program_time
    std::string factory_label;  // bmw_factory_show_program_time
};

// Both empty under a second; otherwise the minutes begun, counting the one under way.
TimeLeftText time_left_text(std::uint64_t ms, std::uint8_t language, bool small_screen);

}  // namespace kadexa::bmw
