// libFuzzer entry point; the checks live in receive_harness.h so the seed replay shares them.
#include "receive_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kadexa::fuzz::receive_one(data, size);
    return 0;
}
