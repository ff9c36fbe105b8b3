// Bn2Builder: writes BN2 bundles entry by entry for tests and seed files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kadexa::test {

// Serialises entries into one byte vector: a 14-byte bundle header, then each entry's fixed
// fields, its two zero-terminated paths and its data, with multi-byte numbers high byte first.
// Nothing is validated, so tests can also build inconsistent bundles.
struct Bn2Entry {
    std::string path{};  // target path, "\" between levels, "\n" between name lines
    std::string second_path{};
    std::vector<std::uint8_t> data{};
    std::uint8_t kind = 1, type_a = 0x10, version = 3, type_b = 0x20;
};

inline std::vector<std::uint8_t> make_bn2(const std::vector<Bn2Entry>& entries,
                                          std::uint8_t version = 4,
                                          std::uint16_t count_override = 0xFFFF) {
    std::vector<std::uint8_t> b{'K', 'o', 'r', 'v', 'B', 'N', '2', version};
    // 0xFFFF is reserved to mean the real number of entries; another value is written as given,
    // even if it disagrees with the entries that follow.
    const std::uint16_t n =
        count_override == 0xFFFF ? static_cast<std::uint16_t>(entries.size()) : count_override;
    b.push_back(static_cast<std::uint8_t>(n >> 8));
    b.push_back(static_cast<std::uint8_t>(n));
    for (std::uint8_t id : {0xDE, 0xAD, 0xBE, 0xEF}) b.push_back(id);
    for (const Bn2Entry& e : entries) {
        b.push_back(0);
        b.push_back(0);
        // Counts the data alone, not the paths. Path "A" with 3 data bytes stores 00 00 00 03, and
        // the entry takes 10 + 2 + 1 + 3 = 16 bytes.
        const std::uint32_t len = static_cast<std::uint32_t>(e.data.size());
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(len >> s));
        b.push_back(e.kind);
        b.push_back(e.type_a);
        b.push_back(e.version);
        b.push_back(e.type_b);
        b.insert(b.end(), e.path.begin(), e.path.end());
        b.push_back(0);
        b.insert(b.end(), e.second_path.begin(), e.second_path.end());
        b.push_back(0);
        b.insert(b.end(), e.data.begin(), e.data.end());
    }
    return b;
}

}  // namespace kadexa::test
