/*
 * Copies the kept slots into a new list, leaving the input as it was.
 */
#include "core/ui/in_cleanup.h"

namespace kadexa::ui {

CleanedIn clean_up_in(std::span<const KDX_FatData> slots,
                      std::span<const std::uint8_t> install_done) {
    CleanedIn out;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // A slot beyond the marks counts as not installed.
        const bool installed = i < install_done.size() && i < kInstallMarks && install_done[i] != 0;
        if (installed || slots[i].Kind == 0) continue;
        out.entries.push_back(slots[i]);
    }
    return out;
}

}  // namespace kadexa::ui
