// The link's own minimum for what a run moved: a port that counts the host's writes by kind,
// and the floor the simulator's models give for them (bytes at the link's rate, its latency
// for every answer awaited, and the time the card's firmware declares for each operation).
// Example: CountingPort port(termios, 3); run(); LinkFloor f = link_floor(port, config);
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/link/protocol_constants.h"
#include "core/link/serial_port.h"
#include "sim/config.h"
#include "sim/timing.h"

namespace kadexa::bench {

// One write of the host and how many answer bytes came before the next.
struct Exchange {
    std::vector<std::uint8_t> sent;
    std::size_t answered = 0;
};

// Counts what crosses the port: bytes each way, writes (each awaits one answer), and the
// writes the card spends its own time on: pulls, data packets and pair erases.
class CountingPort final : public SerialPort {
public:
    CountingPort(SerialPort& inner, int generation) : inner_(inner), generation_(generation) {}
    OpenResult open(const std::string& name, const LineSettings& s) override {
        return inner_.open(name, s);
    }
    void close() override { inner_.close(); }
    bool is_open() const override { return inner_.is_open(); }
    bool WriteCommData(const std::uint8_t* data, std::size_t length) override {
        const auto now = Clock::now();
        if (writes > 0 && last_in_ > last_out_) {
            waited_s += seconds(last_in_ - last_out_);
            host_s += seconds(now - last_in_);
        }
        last_out_ = now;
        if (script) script->push_back({{data, data + length}, 0});
        ++writes;
        bytes_out += length;
        if (generation_ >= 3) {
            if ((length == 1 && data[0] == protocol::kPull) ||
                (length == 3 && data[0] == 2 && data[1] == protocol::kPull))
                ++pulls;
            else if (length == protocol::kPacketSize)
                ++packets;
            else if (length == 3 && data[0] == protocol::kErasePair)
                ++pair_erases;
        }
        return inner_.WriteCommData(data, length);
    }
    void set_receiver(Receiver r) override {
        inner_.set_receiver([this, r = std::move(r)](const std::uint8_t* d, std::size_t n) {
            bytes_in += n;
            last_in_ = Clock::now();
            if (script && !script->empty()) script->back().answered += n;
            r(d, n);
        });
    }
    void set_answer_length(AnswerLength rule) override { inner_.set_answer_length(rule); }
    void reset() {
        writes = pulls = packets = pair_erases = bytes_in = bytes_out = 0;
        waited_s = host_s = 0;
    }

    int generation() const { return generation_; }
    std::uint64_t writes = 0, pulls = 0, packets = 0, pair_erases = 0, bytes_in = 0, bytes_out = 0;
    // Where the time went: from each write to the last answer byte before the next write
    // (the link and the card), and from that byte to the next write (the host's own work).
    double waited_s = 0, host_s = 0;
    // When set, every exchange is recorded here for a bare replay.
    std::vector<Exchange>* script = nullptr;

private:
    using Clock = std::chrono::steady_clock;
    static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
    Clock::time_point last_in_{}, last_out_{};
    SerialPort& inner_;
    int generation_;
};

struct LinkFloor {
    double bytes_s = 0;    // every byte each way at the link's rate
    double answers_s = 0;  // the link's latency before every answer awaited
    double card_s = 0;     // what the card's firmware declares for its own work
    double total() const { return bytes_s + answers_s + card_s; }
    LinkFloor& operator+=(const LinkFloor& o) {
        bytes_s += o.bytes_s;
        answers_s += o.answers_s;
        card_s += o.card_s;
        return *this;
    }
};

inline LinkFloor link_floor(const CountingPort& port, const sim::Config& config) {
    namespace t = sim::timing;
    const double per_packet =
        static_cast<double>(port.generation() == 3 ? t::kNorPacket : t::kManagedPacket);
    LinkFloor f;
    f.bytes_s = static_cast<double>(port.bytes_in + port.bytes_out) /
                static_cast<double>(config.link.bytes_per_second);
    f.answers_s = static_cast<double>(port.writes) * config.link.latency_us / 1e6;
    f.card_s = (static_cast<double>(port.pulls) * static_cast<double>(t::kPullFetch) +
                static_cast<double>(port.packets) * per_packet +
                static_cast<double>(port.pair_erases) * static_cast<double>(t::kPairErase)) /
               1e6;
    return f;
}

// The counters every link benchmark reports: the floor and its parts in seconds, the time
// waited on the link and spent by the host between answers (of the last iteration), and the
// measured time as a ratio to the floor and to its bytes and latency alone.
inline void report(benchmark::State& state, double measured_s, const LinkFloor& floor,
                   const CountingPort& port) {
    state.counters["waited_s"] = port.waited_s;
    state.counters["host_s"] = port.host_s;
    state.counters["floor_s"] = floor.total();
    state.counters["card_s"] = floor.card_s;
    state.counters["ratio_to_floor"] = floor.total() > 0 ? measured_s / floor.total() : 0;
    const double bare = floor.bytes_s + floor.answers_s;
    state.counters["ratio_to_bytes"] = bare > 0 ? measured_s / bare : 0;
}

}  // namespace kadexa::bench
