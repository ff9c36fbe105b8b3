// Command sequences of generations I and II, spelled out from the command tables.
#pragma once

#include "sim_bench.h"

namespace kadexa::sim::testing {

inline const Bytes kBusy = {0x81, 0x7E, 0xFF};

inline Bytes answer_of(std::uint8_t command) {
    return frame({static_cast<std::uint8_t>(command + 0x40)});
}

// Select as the host does: generation I in two steps, generation II in one.
inline void select_sector(Bench& bench, std::uint8_t sector) {
    ASSERT_EQ(bench.exchange(frame({0x01, sector}), 3), answer_of(0x01));
    if (bench.generation == 1) {
        ASSERT_EQ(bench.exchange(frame({0x02, 0x00}), 3), answer_of(0x02));
    }
}

// Selects and writes 64 KB; returns the (sum, xor) answer.
inline Bytes write_sector(Bench& bench, std::uint8_t sector, const Bytes& data) {
    select_sector(bench, sector);
    EXPECT_EQ(bench.exchange(frame({0x10, 0xFF, 0xFF}), 3), answer_of(0x10));
    return bench.exchange(data, 5, 20000);
}

// Selects and reads 64 KB the host's way: 0x00 for the data, 0x00 for the answer.
inline Bytes read_sector(Bench& bench, std::uint8_t sector, Bytes* answer = nullptr) {
    select_sector(bench, sector);
    EXPECT_EQ(bench.exchange(frame({0x20, 0xFF, 0xFF}), 3), answer_of(0x20));
    Bytes data = bench.exchange({0x00}, 65536, 20000);
    Bytes sums = bench.exchange({0x00}, 5, 300);
    if (answer) *answer = sums;
    return data;
}

struct Cycle {
    std::uint8_t select;  // generation II register: 0x01, 0x02, 0x03 or 0x04; generation I: 0x05
    std::uint8_t value;
};

// The unlock cycles before the erase command byte.
inline std::vector<Cycle> unlock_cycles(int generation, std::uint8_t sector) {
    if (generation == 1)
        return {{0x05, 0xAA}, {0x05, 0x55}, {0x05, 0x80}, {0x05, 0xAA}, {0x05, 0x55}};
    return {{0x01, sector}, {0x03, 0xAA}, {0x02, 0xAA}, {0x04, 0xAA}, {0x03, 0x55}, {0x02, 0x55},
            {0x04, 0x55},   {0x03, 0xAA}, {0x02, 0xAA}, {0x04, 0x80}, {0x03, 0xAA}, {0x02, 0xAA},
            {0x04, 0xAA},   {0x03, 0x55}, {0x02, 0x55}, {0x04, 0x55}};
}

inline void send_cycles(Bench& bench, std::uint8_t sector, const std::vector<Cycle>& cycles) {
    if (bench.generation == 1) {
        ASSERT_EQ(bench.exchange(frame({0x01, sector}), 3), answer_of(0x01));
    }
    for (const auto& c : cycles)
        ASSERT_EQ(bench.exchange(frame({c.select, c.value}), 3), answer_of(c.select));
}

// Sends the final cycle as the host does under its long-operation rule: again every 500 ms
// while the answer is busy. Returns the milliseconds until the accepted answer.
inline std::uint64_t erase_command(Bench& bench, Bytes command, int* busy_answers = nullptr) {
    const std::uint64_t start = bench.now;
    const Bytes accepted = answer_of(command[1]);
    int busy = 0;
    for (;;) {
        const Bytes answer = bench.exchange(command, 3, 1000);
        if (answer == accepted) break;
        EXPECT_EQ(answer, kBusy);
        if (answer != kBusy) break;
        ++busy;
        bench.now += 500;
    }
    if (busy_answers) *busy_answers = busy;
    return bench.now - start;
}

}  // namespace kadexa::sim::testing
