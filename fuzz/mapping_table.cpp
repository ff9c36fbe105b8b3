// libFuzzer entry point: the mapping-table reader, pruning and packing.
#include "harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kadexa::fuzz::mapping_table_one(data, size);
    return 0;
}
