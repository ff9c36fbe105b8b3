// Reader of Motorola S-record files (.hx): S1, S2 and S3 data records placed at their
// addresses in a plain image; other lines are ignored and record checksums are not verified.
// Example: auto r = read_srecord(text); if (r.ok()) show(r->sector_count, r->check_value);
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/app/fault_codes.h"
#include "core/app/result.h"
#include "core/files/plain_image.h"
#include "core/files/sector.h"

namespace kadexa::files {

inline constexpr std::size_t kSrecMaxDataBytes = 128;
// The sector count of a plain image is a 16-bit number.
inline constexpr std::uint32_t kSrecMaxSectors = 65535;

// The largest S-record text read for an image of max_sectors: three characters per data
// byte (S3 records of 16 bytes with CR LF take 48 characters), and a megabyte for other
// lines. Larger files are refused before they are read.
constexpr std::uint64_t srec_max_text_bytes(std::uint32_t max_sectors) {
    return std::uint64_t{max_sectors} * kSectorSize * 3 + (std::uint64_t{1} << 20);
}

struct SrecOptions {
    // A record ending beyond this many sectors is skipped like a malformed one.
    std::uint32_t max_sectors = kSrecMaxSectors;
    // Called after each line with its number (from 1) and the line count.
    std::function<void(std::size_t line, std::size_t lines)> progress{};
};

// Records with more than 128 data bytes, a count smaller than their address and checksum, a
// line shorter than the count or a non-hexadecimal digit in address or data are skipped.
// Fault kSrecNoData when no data record is left (highest end address 0), kNoMemory when memory
// runs out. The image is cut to
// the sectors up to the highest end address; unwritten bytes are 0xFF.
[[nodiscard]] Result<PlainImage> read_srecord(std::string_view text,
                                              const SrecOptions& options = {});

}  // namespace kadexa::files
