// State of the print tab: the folder tree of the screenshots and which OUT items are pictures,
// both derived from the catalogue at the last rebuild; what the last print run filed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/folder_tree.h"

namespace kadexa {

struct PrintTabState {
    // The tree behind TreeView_FAT_PrintScreen: a view node's data is its index.
    ui::FolderTree Folders_Print;
    // Indices into ShowItems_OUT of the items whose entries are screenshots, in item order.
    std::vector<std::size_t> Print_Items;
    // The PC names of the pictures the last print run filed, in order.
    std::vector<std::string> Print_Filed;
    // Asked before each picture is filed: true ends the run there, the customer-records
    // program's session closed as at a normal end (a terminal's Ctrl-C). Unset: never.
    std::function<bool()> Print_Stop_Asked;
};

}  // namespace kadexa
