// Firmware of generations III to V (and of generation VI before its command mode): raw
// commands of fixed length — sector program/read with 4096-byte packets and pulls, system
// sector, pair and chip erase, the self-test stream — and the framed presence check.
#pragma once

#include <functional>

#include "sim/card_io.h"
#include "sim/data_phase.h"
#include "sim/firmware.h"
#include "sim/geometry.h"
#include "sim/sparse_store.h"

namespace kadexa::sim {

class RawCommands final : public Firmware {
public:
    // enter_command_mode: generation VI only; called for 0xAA with the time it is handled.
    RawCommands(const Geometry& geometry, SparseStore& store, CardIo& io, const Faults& faults,
                std::function<void(Micros)> enter_command_mode = {});

    void feed(std::span<const std::uint8_t> bytes, Micros at) override;
    // As feed, but stops after a command that enters the command mode; returns bytes used.
    std::size_t feed_until_mode_change(std::span<const std::uint8_t> bytes, Micros at);
    void reset() override;
    void reopened() override;

private:
    std::size_t command_length(std::uint8_t first) const;
    void execute(const Bytes& command, Micros at);
    void sector_header(const Bytes& command, Micros start);
    void self_test(int step, std::uint8_t sequence, Micros start);
    Micros chip_erase_time() const;

    const Geometry& geometry_;
    SparseStore& store_;
    CardIo& io_;
    const Faults& faults_;
    std::function<void(Micros)> enter_command_mode_;
    std::uint64_t addressable_;  // 16-bit sector numbers reach at most 65536 sectors
    DataPhase data_;
    Bytes pending_;
    Micros last_byte_ = 0;
    bool mode_changed_ = false;
};

}  // namespace kadexa::sim
