// What a generation's command set can do besides touching the flash: answer the host
// through the link (with the answer faults applied), count and lose units, log, and ask
// the card to forget the identification. One per cartridge.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "sim/faults.h"
#include "sim/link_model.h"
#include "sim/timing.h"

namespace kadexa::sim {

using LogSink = std::function<void(Micros at, const std::string& line)>;

class CardIo {
public:
    CardIo(LinkModel& link, FaultState& faults, const LogSink& log, bool verbose,
           const CardTiming& timing)
        : link_(link), faults_(faults), log_(log), verbose_(verbose), timing_(timing) {}

    const CardTiming& timing() const { return timing_; }

    void send(Micros ready, Bytes bytes);
    // A generation I/II style frame: length byte, payload, checksum.
    void send_frame(Micros ready, std::span<const std::uint8_t> payload);
    // A complete frame, sent as it is unless the checksum fault fires.
    void send_frame_bytes(Micros ready, Bytes frame);
    // A frame [code, sum, xor].
    void send_sums(Micros ready, std::uint8_t code, std::uint8_t sum, std::uint8_t x);
    // Bulk data (a 64 KB read or a 4096-byte pull).
    void send_block(Micros ready, Bytes block);

    // Counts a command or packet that just arrived complete; false when it is to be ignored
    // (lost by fault, or the card has unplugged).
    bool pass_unit(Micros at, const char* what);
    bool unplugged() const { return unplugged_; }

    void log(Micros at, const std::string& line) const { log_(at, line); }
    void trace(Micros at, const std::string& line) const {
        if (verbose_) log_(at, line);
    }
    // The card's processor works on one thing at a time: what arrives at `at` starts when
    // the work before it is done.
    Micros start_at(Micros at) const { return at > busy_until_ ? at : busy_until_; }
    void busy_until(Micros when) { busy_until_ = when; }

    // The host said goodbye: the card needs a new identification.
    void leave() { left_ = true; }
    bool take_leave() { return std::exchange(left_, false); }

private:
    LinkModel& link_;
    FaultState& faults_;
    const LogSink& log_;
    bool verbose_;
    const CardTiming& timing_;
    bool unplugged_ = false;
    bool left_ = false;
    Micros busy_until_ = 0;
};

}  // namespace kadexa::sim
