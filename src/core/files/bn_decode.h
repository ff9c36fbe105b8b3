// Reader of .bn software files: records with scrambled data and check pairs, a header with the
// image length, check value and identification block, sector records and the catalogue block.
// Example: auto r = decode_bn(file, {.code_page = "CP950"}); if (r.ok()) use(r->image);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/app/fault_codes.h"
#include "core/app/result.h"
#include "core/catalogue/catalogue_block.h"

namespace kadexa::files {

// The header stores the image length minus 1 in 32 bits.
inline constexpr std::uint64_t kBnMaxImageBytes = std::uint64_t{1} << 32;
inline constexpr std::size_t kBnMaxHeaderData = 1024;

struct BnDecodeOptions {
    // A header announcing a longer image is refused (kBnImageLength); memory never exceeds this.
    std::uint64_t max_image_bytes = kBnMaxImageBytes;
    // Code page of catalogue descriptions that are not UTF-8.
    std::string code_page = "CP1252";
    // Called after each record with the bytes read so far and the file size.
    std::function<void(std::size_t done, std::size_t total)> progress{};
};

struct DecodedBn {
    std::vector<std::uint8_t> image;  // whole sectors, up to the last sector record
    std::array<std::uint8_t, 8> software_id{};
    std::uint16_t check_value = 0;
    std::uint64_t image_length = 0;  // from the header
    CatalogueBlock catalogue;        // descriptions already upgraded to UTF-8
};

// Where the image ended at the catalogue record, for the log of fault kBnImageLength.
struct BnDiagnostics {
    std::uint64_t position = 0;
    std::uint64_t image_length = 0;
};

// Whether a file starting with head can be a .bn file: a tag pair among its first four byte
// pairs, where the reader looks for one.
[[nodiscard]] bool bn_head_plausible(std::span<const std::uint8_t> head);

// The largest .bn file an image of max_image_bytes makes: one record per sector, the header
// record and the catalogue record. Larger files are refused before they are read.
[[nodiscard]] std::uint64_t bn_max_file_bytes(std::uint64_t max_image_bytes);

// Faults kBnFraming (no tag pair, a cut record, a rotation above 8, a header over 1,024 data
// bytes) to kCatalogue; kNoMemory when memory runs out. Never reads past the file.
[[nodiscard]] Result<DecodedBn> decode_bn(std::span<const std::uint8_t> file,
                                          const BnDecodeOptions& options = {},
                                          BnDiagnostics* diagnostics = nullptr);

}  // namespace kadexa::files
