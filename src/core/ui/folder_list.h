// The rows of a software list for the selected folder: folder rows ("[name]", "n files" with
// the " (+n)" split of new items, "nUnits", key "\" + path) and item rows keyed by the item's
// index in four hex digits; which rows are new; and the keys read back into items.
// Example: auto rows = folder_rows(items, tree, selected, {.is_new = marks, .split_new = true});
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/ui/folder_tree.h"
#include "core/ui/show_item.h"

namespace kadexa::ui {

struct ListRow {
    std::string caption;
    std::string version;  // second column
    std::string space;    // third column
    std::string key;      // hidden: folder key or item key
    bool folder = false;
    bool is_new = false;  // drawn red and bold
    bool operator==(const ListRow&) const = default;
};

struct RowMarks {
    // is_new[k] tells whether item k is not on the card yet; shorter or empty means not new.
    std::span<const bool> is_new;
    // Split the folder counts into "n files (+m)" (the OUT list when new marks are kept).
    bool split_new = false;
};

// The items at the folder path or below it: Levels >= depth and Path[0..depth-1] equal.
[[nodiscard]] bool item_in_folder(const FAT_ShowItem& item, std::span<const std::string> path);

// Folder rows for the children of node, then item rows for the items lying in node itself.
// No folder rows at level 4.
[[nodiscard]] std::vector<ListRow> folder_rows(std::span<const FAT_ShowItem> items,
                                               const FolderTree& tree, std::size_t node,
                                               const RowMarks& marks = {});

// "12Units": the number and the unit text with nothing between.
[[nodiscard]] std::string units_text(std::uint64_t sectors, const std::string& unit = "Units");
// "\" + the levels joined by "\".
[[nodiscard]] std::string folder_key(std::span<const std::string> path);
// The item index as four upper-case hex digits.
[[nodiscard]] std::string item_key(std::size_t index);

// A key read back: a folder path, or an item index.
struct RowKey {
    bool folder = false;
    std::vector<std::string> path;  // folder rows; levels past the fourth joined into it
    std::size_t item = 0;           // item rows
};

// Nothing for a text that is neither form (an item key must be four hex digits).
[[nodiscard]] std::optional<RowKey> parse_row_key(const std::string& key);

// The items that selected rows stand for, in row order: an item row's item, a folder row's
// items in item order. An item reached twice is listed twice; a key naming nothing adds none.
[[nodiscard]] std::vector<std::size_t> items_of_rows(std::span<const FAT_ShowItem> items,
                                                     std::span<const std::string> keys);

}  // namespace kadexa::ui
