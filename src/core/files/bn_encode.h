// Writer of .bn software files (the backups of a compaction): a short-form header record,
// one sector record per sector that holds data, and sector 1 as the catalogue record.
// Example: auto bn = encode_bn(image, Device_ID, [&] { return rng(); });
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/app/fault_codes.h"
#include "core/app/result.h"
#include "core/files/key_random.h"

namespace kadexa::files {

// image: whole 64 KB sectors, at least two (sector 1 is the catalogue), at most 65,536.
// Fault kBnImageLength for any other size, kNoMemory when memory runs out. Each key has r in 1..6
// and k in 1..14, both differing from the previous record's. Sectors from 256 on use the long form
// so their number survives; when sector 1 is the last sector it is also written as a blank sector
// record, so that the image always reads back.
[[nodiscard]] Result<std::vector<std::uint8_t>> encode_bn(
    std::span<const std::uint8_t> image, const std::array<std::uint8_t, 8>& identification,
    const RandomSource& random);

}  // namespace kadexa::files
