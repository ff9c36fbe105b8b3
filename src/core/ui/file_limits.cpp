// The per-folder file count: items grouped by their path, the selection marks the IN groups it
// takes from, and a group is over the limit alone or together with the card's same folder.
#include "core/ui/file_limits.h"

#include <algorithm>

#include "core/ui/folder_list.h"

namespace kadexa::ui {

namespace {

using Path = std::vector<std::string>;

struct Group {
    Path path;
    std::size_t rows = 0;
    bool marked = false;
    std::size_t taken = 0;  // rows the selection takes from the group
};

Path path_of(const FAT_ShowItem& item) {
    const std::size_t levels = std::min<std::size_t>(item.Levels, kMaxLevels);
    return Path(item.Path.begin(), item.Path.begin() + static_cast<std::ptrdiff_t>(levels));
}

// Rows grouped by equal paths, in the order each path first appears.
std::vector<Group> groups_of(std::span<const FAT_ShowItem> items) {
    std::vector<Group> groups;
    for (const FAT_ShowItem& item : items) {
        Path p = path_of(item);
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.path == p; });
        if (it == groups.end()) {
            groups.push_back({std::move(p), 0});
            it = groups.end() - 1;
        }
        ++it->rows;
    }
    return groups;
}

bool at_or_below(const Path& group, const Path& folder) {
    return group.size() >= folder.size() && std::equal(folder.begin(), folder.end(), group.begin());
}

}  // namespace

std::vector<std::vector<std::string>> folders_over_limit(
    std::span<const FAT_ShowItem> out_items, std::span<const FAT_ShowItem> in_items,
    std::span<const std::string> selected_keys) {
    const std::vector<Group> out_groups = groups_of(out_items);
    std::vector<Group> in_groups = groups_of(in_items);
    for (const std::string& text : selected_keys) {
        const std::optional<RowKey> key = parse_row_key(text);
        if (!key) continue;
        if (key->folder) {
            for (Group& g : in_groups) {
                if (!at_or_below(g.path, key->path)) continue;
                g.marked = true;
                g.taken = g.rows;
            }
            continue;
        }
        // An item row lies in the folder the tree shows, which is the item's own folder.
        if (key->item >= in_items.size()) continue;
        const Path p = path_of(in_items[key->item]);
        for (Group& g : in_groups) {
            if (g.path != p) continue;
            g.marked = true;
            ++g.taken;
        }
    }

    std::vector<std::vector<std::string>> over;
    for (const Group& g : in_groups) {
        if (!g.marked) continue;
        std::size_t on_card = 0;
        for (const Group& o : out_groups)
            if (o.path == g.path) on_card = o.rows;
        if (g.taken > kMaxFolderFiles || on_card + g.taken > kMaxFolderFiles)
            over.push_back(g.path);
    }
    return over;
}

std::string folder_limit_suffix(std::span<const std::string> path) {
    const std::string first = path.empty() ? std::string() : path[0];
    const std::string second = path.size() < 2 ? std::string() : path[1];
    return " [" + first + "\\" + second + "]";
}

}  // namespace kadexa::ui
