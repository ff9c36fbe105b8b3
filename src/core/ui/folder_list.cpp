/*
 * Turns one folder of the tree into list rows, and turns the keys of chosen rows back into item
 * indices. folder_rows stores a key in each row through folder_key or item_key, and parse_row_key
 * tells the two forms apart by the leading backslash, so writers and parser must change together.
 * An item key is a position in the items span, so it holds only until that list is rebuilt.
 */
#include "core/ui/folder_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kadexa::ui {

namespace {

bool new_item(const RowMarks& marks, std::size_t k) {
    return k < marks.is_new.size() && marks.is_new[k];
}

// With 3 on the card and 2 added, the split text is "3 files (+2)" and the plain one "5 files".
std::string files_text(std::size_t on_card, std::size_t added, bool split) {
    if (!split || added == 0) return std::to_string(on_card + added) + " files";
    return std::to_string(on_card) + " files (+" + std::to_string(added) + ")";
}

}  // namespace

bool item_in_folder(const FAT_ShowItem& item, std::span<const std::string> path) {
    // An empty path matches every item, so the root key "\" stands for the whole list. The depth
    // tests keep std::equal from comparing levels the item does not have.
    if (item.Levels < path.size() || path.size() > kMaxLevels) return false;
    return std::equal(path.begin(), path.end(), item.Path.begin());
}

std::vector<ListRow> folder_rows(std::span<const FAT_ShowItem> items, const FolderTree& tree,
                                 std::size_t node, const RowMarks& marks) {
    std::vector<ListRow> rows;
    if (node >= tree.nodes.size()) return rows;
    const std::vector<std::string> here = tree.path_of(node);
    for (std::size_t c : tree.nodes[node].children) {
        const std::vector<std::string> path = tree.path_of(c);
        std::size_t on_card = 0, added = 0;
        std::uint64_t space = 0;
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (!item_in_folder(items[k], path)) continue;
            (new_item(marks, k) ? added : on_card) += 1;
            space += static_cast<std::uint32_t>(items[k].Space);
        }
        rows.push_back({"[" + tree.nodes[c].text + "]", files_text(on_card, added, marks.split_new),
                        units_text(space), folder_key(path), true, added > 0});
    }
    for (std::size_t k = 0; k < items.size(); ++k) {
        // Equal depth is needed because item_in_folder also accepts items in subfolders, which the
        // folder rows above already count.
        if (items[k].Levels != here.size() || !item_in_folder(items[k], here)) continue;
        rows.push_back({items[k].Name, items[k].Version,
                        units_text(static_cast<std::uint32_t>(items[k].Space)), item_key(k), false,
                        new_item(marks, k)});
    }
    return rows;
}

std::string units_text(std::uint64_t sectors, const std::string& unit) {
    return std::to_string(sectors) + unit;
}

std::string folder_key(std::span<const std::string> path) {
    std::string key;
    for (const std::string& level : path) key += "\\" + level;
    return key.empty() ? "\\" : key;
}

std::string item_key(std::size_t index) {
    char buf[16];
    // The mask holds the key to four digits: index 0x10000 would repeat "0000", so keys are unique
    // only up to 65536 items.
    std::snprintf(buf, sizeof buf, "%04zX", index & 0xFFFF);
    return buf;
}

std::optional<RowKey> parse_row_key(const std::string& key) {
    RowKey out;
    if (!key.empty() && key[0] == '\\') {
        out.folder = true;
        if (key.size() == 1) return out;
        std::size_t at = 1;
        while (at <= key.size()) {
            const std::size_t end = std::min(key.find('\\', at), key.size());
            std::string level = key.substr(at, end - at);
            // Splitting stops at the last level, so a backslash inside a fourth-level name
            // survives: "\a\b\c\d\e" gives a, b, c and "d\e".
            if (out.path.size() == kMaxLevels) {
                out.path.back() += "\\" + level;
            } else {
                out.path.push_back(std::move(level));
            }
            at = end + 1;
        }
        return out;
    }
    // std::stoul throws on text it cannot convert, so only four hex digits get that far; "00FF"
    // gives 255.
    if (key.size() != 4 || !std::all_of(key.begin(), key.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return std::nullopt;
    }
    out.item = std::stoul(key, nullptr, 16);
    return out;
}

std::vector<std::size_t> items_of_rows(std::span<const FAT_ShowItem> items,
                                       std::span<const std::string> keys) {
    std::vector<std::size_t> out;
    for (const std::string& text : keys) {
        const auto key = parse_row_key(text);
        if (!key) continue;
        if (!key->folder) {
            if (key->item < items.size()) out.push_back(key->item);
            continue;
        }
        for (std::size_t k = 0; k < items.size(); ++k)
            if (item_in_folder(items[k], key->path)) out.push_back(k);
    }
    return out;
}

}  // namespace kadexa::ui
