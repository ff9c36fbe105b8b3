// Building ShowItems_OUT and ShowItems_IN from the catalogue arrays: the grouping of entries
// into rows, the description walk into folder levels, and the display form of the texts.
// Example: auto items = build_show_items_out(out_slots, "CP950"); ShowCount_OUT = items.size();
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/fat_record.h"
#include "core/ui/show_item.h"

namespace kadexa::ui {

// A catalogue text as the window shows it: UTF-8 as it is, anything else read in code_page.
[[nodiscard]] std::string display_text(std::string_view raw, const std::string& code_page);

struct DescriptionPath {
    std::array<std::string, kMaxLevels> levels;
    std::uint8_t count = 0;
};

// The description (Info from byte 1, at most 26 bytes for Kind 1 and 94 otherwise, up to the
// first NUL) split at "\" into levels, each in display form; levels past the fourth are
// joined into it with "\". An empty description has no levels.
[[nodiscard]] DescriptionPath description_path(const KDX_FatData& entry,
                                               const std::string& code_page);

// slots[i - 1] is slot i (1..EntryCount of FatData_OUT). Free slots are skipped; a used slot
// takes the following used slots with Sectors != 0 and the same Start into its group, at most
// 17; the rest of a longer run forms the next row.
[[nodiscard]] std::vector<FAT_ShowItem> build_show_items_out(std::span<const KDX_FatData> slots,
                                                             const std::string& code_page);

// slots[i - 1] is slot i (1..FatCount_IN). A slot joins the group before it when both have the
// same Kind 1, 2 or 3 and the same Start and, unless both descriptions are empty, their first
// 26 (Kind 1) or 94 description bytes agree; bundle entries (Kind 4) stand alone.
[[nodiscard]] std::vector<FAT_ShowItem> build_show_items_in(std::span<const KDX_FatData> slots,
                                                            const std::string& code_page);

}  // namespace kadexa::ui
