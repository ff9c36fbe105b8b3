// The file-count limits of an install onto generations I to V: the catalogue's 256 rows and
// the 50 files a folder may hold. Pure: the lists' items and the selected rows in, verdicts out.
// Example: for (const auto& path : folders_over_limit(out_items, in_items, keys)) box(path);
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/ui/show_item.h"

namespace kadexa::ui {

inline constexpr std::size_t kMaxCardRows = 256;
inline constexpr std::size_t kMaxFolderFiles = 50;

// True when the selected rows (a folder row counts as one) and the OUT rows reach 256.
[[nodiscard]] constexpr bool too_many_files(std::size_t selected_rows, std::size_t out_rows) {
    return selected_rows + out_rows >= kMaxCardRows;
}

// True when a FAT sector holding used_entries has no room for new_entries more: it holds 256,
// and a folder row or a group row brings several entries while counting as one row.
[[nodiscard]] constexpr bool too_many_entries(std::size_t used_entries, std::size_t new_entries) {
    return used_entries + new_entries > kMaxCardRows;
}

// The folders (as their path levels) that would hold more than 50 files after installing the
// selected IN rows, each once, in the order their items first appear in the IN list. A
// folder row counts every IN item at or below it, an item row counts one in its own folder;
// the OUT items already in the same folder are added.
[[nodiscard]] std::vector<std::vector<std::string>> folders_over_limit(
    std::span<const FAT_ShowItem> out_items, std::span<const FAT_ShowItem> in_items,
    std::span<const std::string> selected_keys);

// The text after the limit message: " [" + level 1 + "\" + level 2 + "]".
[[nodiscard]] std::string folder_limit_suffix(std::span<const std::string> path);

}  // namespace kadexa::ui
