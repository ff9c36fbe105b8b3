// libFuzzer entry point: the card's FAT sector reader, image build and list builders.
#include "harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kadexa::fuzz::fat_sector_one(data, size);
    return 0;
}
