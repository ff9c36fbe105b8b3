/*
 * Copies each used slot in order into a new list and adjusts only the copy, so the caller's slots
 * stay as they were.
 */
#include "core/catalogue/fat_compaction.h"

#include "core/catalogue/catalogue_checks.h"
#include "core/catalogue/code_page.h"

namespace kadexa::catalogue {

CompactedCatalogue compact_catalogue(std::span<const KDX_FatData> slots,
                                     const std::string& code_page) {
    CompactedCatalogue out;
    for (const KDX_FatData& slot : slots) {
        if (slot.Kind == 0) continue;
        if (out.entries.size() == kMaxFatEntries) {
            ++out.dropped;
            continue;
        }
        KDX_FatData e = slot;
        // The limit is chosen before upgrade_layout turns Kind 1 into 2; read afterwards, an old
        // entry would get 96.
        const std::size_t limit = e.Kind == 1 ? 28 : 96;
        upgrade_layout(e);
        convert_description(e, limit, code_page);
        out.entries.push_back(std::move(e));
    }
    return out;
}

}  // namespace kadexa::catalogue
