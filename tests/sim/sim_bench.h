// A minimal host for the simulator tests: hand-built bytes in, answers out, on virtual
// time. Frames are built here from the command tables, not with the simulator's helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "sim/cartridge.h"

namespace kadexa::sim::testing {

using Bytes = std::vector<std::uint8_t>;

inline std::uint8_t sum_of(const Bytes& bytes) {
    std::uint8_t s = 0;
    for (auto b : bytes) s = static_cast<std::uint8_t>(s + b);
    return s;
}

inline std::uint8_t xor_of(const Bytes& bytes) {
    std::uint8_t x = 0;
    for (auto b : bytes) x ^= b;
    return x;
}

// [0x80 | n, payload, sum]
inline Bytes frame(std::initializer_list<std::uint8_t> payload) {
    Bytes f;
    f.reserve(payload.size() + 2);
    f.push_back(static_cast<std::uint8_t>(0x80 | payload.size()));
    for (std::uint8_t b : payload) f.push_back(b);
    f.push_back(sum_of(f));
    return f;
}

inline Bytes pattern(std::size_t size, std::uint8_t seed) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + seed + (i >> 8));
    return b;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Delivery {
    std::uint64_t at_ms;
    Bytes bytes;
};

inline LineConfig line(int baud, int stop_bits, LineParity parity) {
    return {baud, 8, stop_bits, parity};
}
inline const LineConfig kProbe = line(9600, 1, LineParity::Mark);

inline LineConfig generation_settings(int generation) {
    if (generation == 1) return line(115200, 2, LineParity::None);
    if (generation == 2) return line(230400, 2, LineParity::Mark);
    return line(230400, 2, LineParity::None);
}

class Bench {
public:
    explicit Bench(const Config& config) : card(config), generation(config.generation) {
        card.set_log([this](const std::string& l) { log.push_back(l); });
    }

    Cartridge card;
    int generation;
    std::vector<std::string> log;
    std::uint64_t now = 1000;

    void open(const LineConfig& settings) { card.set_line(settings, true); }
    void write(const Bytes& bytes) { card.receive(bytes, now); }

    // Waits until at least count bytes have arrived or wait_ms have passed.
    Bytes read(std::size_t count, std::uint64_t wait_ms = 2000) {
        const std::uint64_t deadline = now + wait_ms;
        Bytes in;
        while (in.size() < count) {
            const std::uint64_t next = card.next_output_ms();
            if (next > deadline) {
                now = deadline;
                break;
            }
            now = std::max(now, next);
            Bytes chunk = card.take_output(now);
            in.insert(in.end(), chunk.begin(), chunk.end());
        }
        return in;
    }
    Bytes exchange(const Bytes& out, std::size_t count, std::uint64_t wait_ms = 2000) {
        write(out);
        return read(count, wait_ms);
    }
    // Every delivery within wait_ms, each as the host's port would hand it over.
    std::vector<Delivery> deliveries(std::uint64_t wait_ms) {
        const std::uint64_t deadline = now + wait_ms;
        std::vector<Delivery> out;
        for (std::uint64_t next; (next = card.next_output_ms()) <= deadline;) {
            now = std::max(now, next);
            out.push_back({now, card.take_output(now)});
        }
        now = deadline;
        return out;
    }
    // The probe at 9600 baud, then the generation's own settings; returns the answer.
    Bytes identify() {
        open(kProbe);
        Bytes answer = exchange({0x80}, 1, 1000);  // a frame this short arrives in one piece
        open(generation_settings(generation));
        return answer;
    }
    bool logged(const std::string& text) const {
        for (const auto& l : log)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

inline Config card_config(int generation, std::optional<std::uint8_t> type = std::nullopt) {
    Config c;
    c.generation = generation;
    c.type = type;
    return c;
}

}  // namespace kadexa::sim::testing
