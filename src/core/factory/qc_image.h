// The Q.C. run's fixed data: which image file a generation programs, the image's byte
// pattern as S-record text, and the percentage a self-test's progress marks stand for.
// Example: if (auto name = factory::qc_image_name(g, n)) load(Program_Dir + *name);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/device/generation.h"

namespace kadexa::factory {

inline constexpr std::uint32_t kQcSmallSectors = 128;  // the 8 MB images
inline constexpr std::uint32_t kQcLargeSectors = 256;  // the 16 MB image

// The image file of a generation with sector_count sectors; none for generation VI.
[[nodiscard]] std::optional<std::string> qc_image_name(Generation g, std::uint32_t sector_count);
// How many sectors the named image holds; 0 for other names.
[[nodiscard]] std::uint32_t qc_image_sectors(const std::string& name);

// The byte at image address a: (a mod 251 + a / 65536) mod 256. The odd period gives every
// sector its own sums, so a sector programmed at the wrong place shows.
[[nodiscard]] constexpr std::uint8_t qc_pattern_byte(std::uint32_t a) {
    return static_cast<std::uint8_t>(a % 251 + a / 65536);
}

// The pattern over sectors x 65536 bytes as S3 records of 128 data bytes, with an S7 end.
[[nodiscard]] std::string qc_image_srecord(std::uint32_t sectors);

// The percentage shown after marks progress marks of a self-test step (0 STEP1, 1 STEP2):
// three marks a sector in STEP1, two in STEP2; generation III counts its sectors, the others
// 128. Never above 100.
[[nodiscard]] std::uint32_t qc_mark_percent(int step, Generation g, std::uint32_t marks,
                                            std::uint32_t sector_count);

}  // namespace kadexa::factory
