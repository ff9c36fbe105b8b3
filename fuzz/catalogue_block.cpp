// libFuzzer entry point; the checks live in harnesses.h so the corpus replay test shares them.
#include "harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kadexa::fuzz::catalogue_block_one(data, size);
    return 0;
}
