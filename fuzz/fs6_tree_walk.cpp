// libFuzzer entry point: the tree walk, table check and node operations over arbitrary tables of
// generation 6.
#include "fs6_harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kadexa::fuzz::fs6_targets::tree_walk_one(data, size);
    return 0;
}
