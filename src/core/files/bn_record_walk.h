// The record layer of .bn files, shared by the whole-file and the streamed decoders: tag
// pairs, record headers, check pairs and the header record, walked in file order.
// Example: auto w = walk_bn_records(window, size, options, nullptr, on_sector);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/app/result.h"
#include "core/files/bn_decode.h"

namespace kadexa::files {

// The longest step of the walk: three stray pairs before the first tag, a long-form record
// header, the largest data and its check pair.
inline constexpr std::size_t kBnRecordMaxBytes = 6 + 7 + 65536 + 2;

// A sector record's stored bytes, their place in the image and the cut in force for them:
// bytes at or beyond `cap` are dropped, as they lie past every blank sector a header
// announced and the final cut removes them anyway.
struct BnPlaced {
    std::uint64_t at = 0;
    std::span<const std::uint8_t> stored;
    std::uint8_t key = 0;
    std::uint64_t cap = 0;
};

// How many of the record's bytes reach the image.
[[nodiscard]] std::size_t placed_size(const BnPlaced& r);

// What the header records and the catalogue record said, once the walk is through.
struct BnWalk {
    std::uint64_t length = 0;          // L of the last header record
    std::uint16_t expected_check = 0;  // V of the last header record
    std::array<std::uint8_t, 8> software_id{};
    std::uint32_t last_sector = 0;  // of the last sector record
    int headers = 0;
    std::vector<std::uint8_t> catalogue;  // the catalogue record's plain bytes
    bool stopped = false;                 // on_sector asked to stop
};

// The file's bytes from offset `at` on: at least min(size - at, kBnRecordMaxBytes) of them,
// fewer only where a read failed. Each span stays valid until the next call.
using BnWindow = std::function<std::span<const std::uint8_t>(std::uint64_t at)>;
// Each sector record as it is read, with the walk so far; false stops the walk.
using BnOnSector = std::function<bool(const BnPlaced& record, const BnWalk& so_far)>;

// The faults of decode_bn up to the catalogue record (kBnFraming to kBnCatalogueCheck and
// kBnImageLength); never reads past size.
[[nodiscard]] Result<BnWalk> walk_bn_records(const BnWindow& window, std::uint64_t size,
                                             const BnDecodeOptions& options,
                                             BnDiagnostics* diagnostics,
                                             const BnOnSector& on_sector);

// The catalogue record's bytes read as a catalogue block, descriptions upgraded to UTF-8.
[[nodiscard]] Result<CatalogueBlock> read_bn_catalogue(std::span<const std::uint8_t> bytes,
                                                       const std::string& code_page);

}  // namespace kadexa::files
