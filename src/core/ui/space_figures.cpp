/*
 * Adds up row sizes as unsigned 32-bit sector counts, either over the whole list or over the rows
 * and folders that the selected keys name, and derives free space from a used total.
 */
#include "core/ui/space_figures.h"

#include "core/ui/folder_list.h"

namespace kadexa::ui {

namespace {

std::uint32_t space_of(const FAT_ShowItem& item) {
    return static_cast<std::uint32_t>(item.Space);
}

}  // namespace

std::uint32_t total_use_space(std::span<const FAT_ShowItem> items) {
    std::uint32_t sum = 0;
    for (const FAT_ShowItem& item : items) sum += space_of(item);
    return sum;
}

// The comparison comes before the subtraction because an unsigned difference would wrap: 100
// sectors with 120 used gives 0.
std::uint32_t free_space(std::uint32_t sector_count, std::uint32_t used) {
    return used < sector_count ? sector_count - used : 0;
}

std::uint32_t total_select_space(std::span<const FAT_ShowItem> items,
                                 std::span<const std::string> selected_keys) {
    std::uint32_t sum = 0;
    if (items.empty()) return sum;
    for (const std::string& text : selected_keys) {
        const auto key = parse_row_key(text);
        if (!key) continue;
        if (!key->folder) {
            // An index past the end of the list is skipped, so it adds nothing.
            if (key->item < items.size()) sum += space_of(items[key->item]);
            continue;
        }
        for (const FAT_ShowItem& item : items) {
            if (item_in_folder(item, key->path)) sum += space_of(item);
        }
    }
    return sum;
}

}  // namespace kadexa::ui
