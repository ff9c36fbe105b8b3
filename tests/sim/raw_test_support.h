// Command strings of generations III to VI, spelled out from the command tables.
#pragma once

#include "sim_bench.h"

namespace kadexa::sim::testing {

inline Bytes sector_header(std::uint8_t code, std::uint16_t sector) {
    return {
        code, static_cast<std::uint8_t>(sector >> 8), static_cast<std::uint8_t>(sector), 0, 0, 0,
        0x10};
}

inline Bytes unit_header(std::uint8_t code, std::uint32_t unit) {
    return {0x09,
            code,
            static_cast<std::uint8_t>(unit >> 24),
            static_cast<std::uint8_t>(unit >> 16),
            static_cast<std::uint8_t>(unit >> 8),
            static_cast<std::uint8_t>(unit),
            0,
            0,
            0,
            0x10};
}

// Header answered "Z", then the data in 16 packets, each answered "Z".
inline void program(Bench& bench, const Bytes& header, const Bytes& data) {
    ASSERT_EQ(bench.exchange(header, 1), Bytes{0x5A});
    for (std::size_t offset = 0; offset < data.size(); offset += 4096) {
        const Bytes packet(data.begin() + static_cast<std::ptrdiff_t>(offset),
                           data.begin() + static_cast<std::ptrdiff_t>(offset + 4096));
        ASSERT_EQ(bench.exchange(packet, 1, 1000), Bytes{0x5A}) << "packet at " << offset;
    }
}

// Header answered "Z", then one pull per 4096 bytes.
inline Bytes pull_sector(Bench& bench, const Bytes& header, const Bytes& pull = {0x5A}) {
    EXPECT_EQ(bench.exchange(header, 1), Bytes{0x5A});
    Bytes data;
    for (int i = 0; i < 16; ++i) {
        const Bytes block = bench.exchange(pull, 4096, 1000);
        EXPECT_EQ(block.size(), 4096u) << "pull " << i;
        data.insert(data.end(), block.begin(), block.end());
    }
    return data;
}

}  // namespace kadexa::sim::testing
