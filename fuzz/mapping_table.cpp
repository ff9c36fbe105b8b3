// libFuzzer entry point: the mapping-table reader, pruning and packing. A stored copy counts
// only with its marker and its sum, which random mutation almost never keeps, so half the
// mutants of an input that holds a whole copy get both mended before they run.
#include "core/catalogue/mapping_table_format.h"
#include "harnesses.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace {

void mend_copy(std::uint8_t* copy) {
    using namespace kadexa::catalogue;
    for (std::size_t i = 0; i < 8; ++i)
        copy[kMappingSectorBytes + kMarkerOffset + i] = static_cast<std::uint8_t>(kMarker[i]);
    std::uint16_t sum = 0;
    for (std::size_t n = 0; n < kSumEntry; ++n)
        sum = static_cast<std::uint16_t>(sum + (copy[2 * n] << 8 | copy[2 * n + 1]));
    copy[2 * kSumEntry] = static_cast<std::uint8_t>(sum >> 8);
    copy[2 * kSumEntry + 1] = static_cast<std::uint8_t>(sum);
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, max_size);
    const std::size_t header = kadexa::fuzz::kMappingFuzzHeader;
    if (seed % 2 == 0 && size >= header + kadexa::catalogue::kMappingImageBytes)
        mend_copy(data + header);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kadexa::fuzz::mapping_table_one(data, size);
    return 0;
}
