// Where a generation-6 unit's data come from when it is programmed: the two table images,
// the layout numbers that tell which units they cover, and the open bundle file.
#pragma once

#include <cstdint>
#include <fstream>

#include "core/device/device_state.h"

namespace kadexa {

struct Gen6SourceState {
    Stream Dir_Image;  // directory-table units, block = unit number
    Stream UAT_Image;  // allocation-table units
    std::uint32_t KDX6_N_max = 0;
    std::uint32_t KDX6_N_max_alligned64KB = 0;
    std::uint32_t KDX6_N_AllocationTable = 0;
    std::uint32_t KDX6_N_dirTable = 0;
    std::uint32_t KDX6_N_MaxFileDirItems = 0;
    std::ifstream Bundle_Stream;      // the bundle file of the node being written
    std::uint64_t Bundle_Offset = 0;  // byte offset of that node's data in it
};

}  // namespace kadexa
