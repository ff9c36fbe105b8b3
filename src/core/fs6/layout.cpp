// The generation-6 layout numbers.
#include "core/fs6/layout.h"

namespace kadexa::fs6 {

// Rounds the unit count up to whole allocation-table units and scales the directory numbers from
// that.
Layout layout_for(std::uint32_t n_max) {
    constexpr std::uint64_t kEntriesPerUnit = 16384;
    // 16382 units give 16384; 16383 units give 32768.
    const std::uint64_t a =
        (std::uint64_t{n_max} + 2 + kEntriesPerUnit - 1) / kEntriesPerUnit * kEntriesPerUnit;
    Layout l;
    l.aligned = static_cast<std::uint32_t>(a);
    l.allocation_units = static_cast<std::uint32_t>(a / kEntriesPerUnit);
    l.dir_units = 4 * l.allocation_units;
    l.dir_items = 1024 * l.allocation_units;
    return l;
}

}  // namespace kadexa::fs6
