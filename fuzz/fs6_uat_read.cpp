// libFuzzer entry point: the allocation-table reader of generation 6.
#include "fs6_harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kadexa::fuzz::fs6_targets::uat_read_one(data, size);
    return 0;
}
