// The records of a .bn file as the writer makes them, shared by the whole-image and the
// streamed encoders: the keys, the sector records, the catalogue record and the header.
// Example: BnRecordWriter w(random); for (j...) w.sector(out, j, n, sector(j)); w.catalogue(..)
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/files/key_random.h"

namespace kadexa::files {

// The header record: short form, 142 data bytes and the check pair.
inline constexpr std::size_t kBnHeaderRecordBytes = 6 + 142 + 2;

class BnRecordWriter {
public:
    explicit BnRecordWriter(const RandomSource& random);
    // The record of sector j of an image of n sectors, appended to out; none for a blank
    // sector or for sector 1, which travels in the catalogue record, unless it is the last.
    void sector(std::vector<std::uint8_t>& out, std::size_t j, std::size_t n,
                std::span<const std::uint8_t> data);
    void catalogue(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> sector1);
    // The header record, kBnHeaderRecordBytes long, for an image of image_bytes.
    std::array<std::uint8_t, kBnHeaderRecordBytes> header(
        std::uint64_t image_bytes, std::uint16_t check_value,
        const std::array<std::uint8_t, 8>& identification) const;

private:
    void next();
    std::uint8_t key() const;

    const RandomSource& random_;
    unsigned r_ = 1, k_ = 1;
    std::uint8_t header_key_ = 0;
};

// Whether an image of `bytes` can be written: whole sectors, at least two, at most 65,536.
[[nodiscard]] bool bn_image_size_ok(std::uint64_t bytes);

}  // namespace kadexa::files
