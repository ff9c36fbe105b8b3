// The space figures of the file manager, in 64 KB sectors: used space (items, so grouped
// entries count once), free space, and the space the selected IN rows require.
// Example: StaticText_FreeSpace = units_text(free_space(Device_SectorCount, used), unit);
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/ui/show_item.h"

namespace kadexa::ui {

// The sum of Space over the items.
[[nodiscard]] std::uint32_t total_use_space(std::span<const FAT_ShowItem> items);

// sector_count - used, never below 0 (a catalogue that claims more than the card holds).
[[nodiscard]] std::uint32_t free_space(std::uint32_t sector_count, std::uint32_t used);

// The sum over the selected row keys: an item row's Space, or for a folder row the Space of
// every item in the folder or below it. 0 with no items; a key that names nothing adds 0.
// A folder row and an item inside it, both selected, count twice.
[[nodiscard]] std::uint32_t total_select_space(std::span<const FAT_ShowItem> items,
                                               std::span<const std::string> selected_keys);

}  // namespace kadexa::ui
