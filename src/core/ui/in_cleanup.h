// The IN clean-up after an install: entries marked installed leave the IN catalogue and the
// rest move down to the first slots with all their fields, bundle fields included.
// Example: auto c = clean_up_in(in_slots, InstallDone_IN); FatCount_IN = c.entries.size();
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/catalogue/fat_record.h"

namespace kadexa::ui {

inline constexpr std::size_t kInstallMarks = 256;

struct CleanedIn {
    std::vector<KDX_FatData> entries;                        // entries[i - 1] is the new slot i
    std::array<std::uint8_t, kInstallMarks> install_done{};  // all cleared
};

// slots[i - 1] is slot i (1..FatCount_IN); install_done[i - 1] marks slot i (1..256) installed.
// Installed and free slots go; the rest keep their order. No entries left: clear Load_Image.
[[nodiscard]] CleanedIn clean_up_in(std::span<const KDX_FatData> slots,
                                    std::span<const std::uint8_t> install_done);

}  // namespace kadexa::ui
