// State of the generation-6 layout: the directory-table and allocation-table images and the
// layout numbers that say which units of the card they cover.
#pragma once

#include <cstdint>
#include <vector>

#include "core/fs6/fs6_tables.h"

namespace kadexa {

struct Fs6State {
    std::vector<std::uint8_t> Dir_Image;  // directory-table units, block = unit number
    std::vector<std::uint8_t> UAT_Image;  // allocation-table units
    // The card was identified but its tables are not taken: too many entries, or too few units.
    bool KDX6_Mount_Refused = false;
    // The card shows no file system: its allocation table's marker is missing on two reads.
    bool KDX6_No_File_System = false;
    std::uint32_t KDX6_N_max = 0;
    std::uint32_t KDX6_N_max_alligned64KB = 0;
    std::uint32_t KDX6_N_AllocationTable = 0;
    std::uint32_t KDX6_N_dirTable = 0;
    std::uint32_t KDX6_N_MaxFileDirItems = 0;
    fs6::Tables KDX6_Tables;  // both tables as last read or formatted, with their changes
};

}  // namespace kadexa
