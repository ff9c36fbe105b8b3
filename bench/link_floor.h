// The link's own minimum for what a run moved: a port that counts the host's writes by kind,
// and two floors for them. The link floor is what any card must cost: every byte each way at
// the link's rate, 1 ms for every answer awaited, and the only card times the host is held
// to (the standard chip-erase times of generations I and II). The simulator's floor adds the
// times this simulator's card model charges for its own work (pulls, packets, pair erases).
// Example: CountingPort port(termios, 3); run(); Floors f = floors(port, config);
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
        const std::vector<std::uint8_t> bytes(data, data + length);
        if (generation_ <= 2 && is_chip_erase(bytes) && bytes != last_write_) ++chip_erases;
        last_write_ = bytes;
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
        writes = pulls = packets = pair_erases = chip_erases = bytes_in = bytes_out = 0;
        last_write_.clear();
        waited_s = host_s = 0;
    }

    int generation() const { return generation_; }
    std::uint64_t writes = 0, pulls = 0, packets = 0, pair_erases = 0, bytes_in = 0, bytes_out = 0;
    std::uint64_t chip_erases = 0;  // generations I and II, a busy card's repeats counted once
    // Where the time went: from each write to the last answer byte before the next write
    // (the link and the card), and from that byte to the next write (the host's own work).
    double waited_s = 0, host_s = 0;
    // When set, every exchange is recorded here for a bare replay.
    std::vector<Exchange>* script = nullptr;

private:
    using Clock = std::chrono::steady_clock;
    static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
    // The framed chip-erase cycle: 82 05 10 (generation I) or 82 04 10 (generation II).
    bool is_chip_erase(const std::vector<std::uint8_t>& b) const {
        const std::uint8_t command =
            generation_ == 1 ? protocol::kFlashCommand : protocol::kWriteDataByte;
        return b.size() == 4 && b[0] == 0x82 && b[1] == command && b[2] == 0x10;
    }
    std::vector<std::uint8_t> last_write_;
    Clock::time_point last_in_{}, last_out_{};
    SerialPort& inner_;
    int generation_;
};

struct LinkFloor {
    double bytes_s = 0;     // every byte each way at the link's rate
    double answers_s = 0;   // 1 ms before every answer awaited
    double standard_s = 0;  // the standard chip-erase times of generations I and II
    double sim_card_s = 0;  // what this simulator's card model charges for its own work
    double link_total() const { return bytes_s + answers_s + standard_s; }
    double sim_total() const { return link_total() + sim_card_s; }
    LinkFloor& operator+=(const LinkFloor& o) {
        bytes_s += o.bytes_s;
        answers_s += o.answers_s;
        standard_s += o.standard_s;
        sim_card_s += o.sim_card_s;
        return *this;
    }
};

inline constexpr double kAnswerFloorS = 0.001;
inline constexpr double kGen1ChipEraseStandardS = 33.6;
inline constexpr double kGen2ChipEraseStandardS = 25.2;

inline LinkFloor link_floor(const CountingPort& port, const sim::Config& config) {
    const sim::CardTiming& t = config.timing;
    const double per_packet =
        static_cast<double>(port.generation() == 3 ? t.nor_packet : t.managed_packet);
    LinkFloor f;
    f.bytes_s = static_cast<double>(port.bytes_in + port.bytes_out) /
                static_cast<double>(config.link.bytes_per_second);
    f.answers_s = static_cast<double>(port.writes) * kAnswerFloorS;
    f.standard_s = static_cast<double>(port.chip_erases) *
                   (port.generation() == 1 ? kGen1ChipEraseStandardS : kGen2ChipEraseStandardS);
    f.sim_card_s = (static_cast<double>(port.pulls) * static_cast<double>(t.pull_fetch) +
                    static_cast<double>(port.packets) * per_packet +
                    static_cast<double>(port.pair_erases) * static_cast<double>(t.pair_erase)) /
                   1e6;
    return f;
}

// The counters every link benchmark reports, three ratios among them: ratio_to_link_floor
// (the bare link: bytes, answers and the standard times only; what the job costs on any
// card), ratio_to_sim_floor (the same plus this simulator's card model) and, beside them in
// report_tally, ratio_to_bare_replay (the run's own traffic replayed with no program code
// between: what the program adds). Also the time waited on the link and spent by the host
// between answers.
inline void report(benchmark::State& state, double measured_s, const LinkFloor& floor,
                   const CountingPort& port) {
    state.counters["waited_s"] = port.waited_s;
    state.counters["host_s"] = port.host_s;
    state.counters["link_floor_s"] = floor.link_total();
    state.counters["sim_floor_s"] = floor.sim_total();
    state.counters["sim_card_s"] = floor.sim_card_s;
    state.counters["ratio_to_link_floor"] =
        floor.link_total() > 0 ? measured_s / floor.link_total() : 0;
    state.counters["ratio_to_sim_floor"] =
        floor.sim_total() > 0 ? measured_s / floor.sim_total() : 0;
}

}  // namespace kadexa::bench
