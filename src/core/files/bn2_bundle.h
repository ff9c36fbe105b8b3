// Reader of BN2 bundles (.bn2): the "KorvBN2" header, version 4, and the entries with their
// paths, attribute bytes and data positions; the data stay in the bundle file.
// Example: auto b = parse_bn2(bytes, "/x/a.bn2"); for (auto& e : b->entries) add(e);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/fat_record.h"
#include "core/app/result.h"
#include "core/app/fault_codes.h"

namespace kadexa {

// One bundle entry.
struct BN2DATA {
    std::uint8_t EntryKind = 0;
    std::uint8_t EntryTypeA = 0;
    std::uint8_t EntryVersion = 0;
    std::uint32_t DataPos = 0;
    std::uint32_t DataLength = 0;
    std::uint8_t EntryTypeB = 0;
    std::string BundleFile;
    std::string EntryName;  // last level of the target path (up to three lines)
    std::string EntryDir;   // levels before it joined by "\", no leading or trailing "\"
    std::string EntryName2;
    std::string EntryDir2;  // levels before the last of the second path, each with "\"

    bool operator==(const BN2DATA&) const = default;
};

namespace files {

inline constexpr std::uint8_t kBn2Version = 4;

struct Bn2Bundle {
    std::array<std::uint8_t, 4> identification{};  // bytes 4 to 7 of Software_ID
    std::vector<BN2DATA> entries;
};

// Faults of the bundle reader (bundles have no numbered codes). A bundle declaring no entries
// is read, with no entries: the loader decides what that means.
inline constexpr std::string_view kBn2NotABundle = "not a bundle";  // magic or version
inline constexpr std::string_view kBn2Truncated = "truncated";      // an entry runs past the end

// Reads up to out.size() bytes at offset; the count read (less only at the end).
using ByteReader = std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> out)>;

// Reads the bundle of `size` bytes through read; `path` goes into every entry.
[[nodiscard]] Result<Bn2Bundle> parse_bn2(const ByteReader& read, std::uint64_t size,
                                          const std::string& path);
[[nodiscard]] Result<Bn2Bundle> parse_bn2(std::span<const std::uint8_t> bytes,
                                          const std::string& path);

// The IN-catalogue entry (Kind 4) of a bundle entry.
[[nodiscard]] KDX_FatData bundle_catalogue_entry(const BN2DATA& entry);

}  // namespace files
}  // namespace kadexa
