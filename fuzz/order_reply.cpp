// libFuzzer entry point; the checks live in order_harness.h so the seed replay test shares them.
#include "order_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kadexa::fuzz::order_reply_one(data, size);
    return 0;
}
