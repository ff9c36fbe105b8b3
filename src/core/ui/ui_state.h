// State of the software lists: the items shown in the OUT and IN lists, their counts, and the
// folder trees built from them at the last rebuild. All of it is derived from the catalogues.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ui/folder_tree.h"
#include "core/ui/show_item.h"

namespace kadexa {

struct SoftwareListsState {
    std::vector<ui::FAT_ShowItem> ShowItems_OUT, ShowItems_IN;  // 0-based
    std::uint16_t ShowCount_OUT = 0, ShowCount_IN = 0;
    std::uint16_t OutUsedCount = 0;  // OUT rows built at the last rebuild
    // The trees behind TreeView_FAT_OUT and TreeView_FAT_IN: a view node's data is its index.
    ui::FolderTree Folders_OUT, Folders_IN;
    // The ShowItems_IN indices the last install command placed, as the list stood then.
    std::vector<std::size_t> Placed_IN;
};

}  // namespace kadexa
