// The open bundle file a generation-6 unit's data come from when it is programmed, and the
// place and length of the node's data in it.
#pragma once

#include <cstdint>
#include <fstream>

namespace kadexa {

struct Gen6SourceState {
    std::ifstream Bundle_Stream;      // the bundle file of the node being written
    std::uint64_t Bundle_Offset = 0;  // byte offset of that node's data in it
    // Bytes of that node's data from Bundle_Offset; a unit reads nothing past them.
    std::uint64_t Bundle_Length = UINT64_MAX;
};

}  // namespace kadexa
