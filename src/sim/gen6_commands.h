// Firmware of generation VI: the raw command set of generation V until 0xAA, then its
// command mode — length-prefixed commands with 32-bit unit numbers, unit program/read,
// system-space read and write, pulls, the framed presence check and the guarded leave.
#pragma once

#include "sim/card_io.h"
#include "sim/data_phase.h"
#include "sim/firmware.h"
#include "sim/gen35_commands.h"
#include "sim/geometry.h"
#include "sim/sparse_store.h"

namespace kadexa::sim {

// Units of the system space live beside the card's units, out of their number range.
inline constexpr BlockKey kSystemSpaceKey = BlockKey{1} << 32;

class Gen6Firmware final : public Firmware {
public:
    Gen6Firmware(const Geometry& geometry, SparseStore& store, CardIo& io, const Faults& faults);

    void feed(std::span<const std::uint8_t> bytes, Micros at) override;
    void reset() override;
    void reopened() override;
    bool command_mode() const override { return command_mode_; }

private:
    void feed_command_mode(std::span<const std::uint8_t> bytes, Micros at);
    void execute(const Bytes& command, Micros at);
    void enter(Micros start);

    const Geometry& geometry_;
    CardIo& io_;
    RawCommands raw_;
    DataPhase data_;
    bool command_mode_ = false;
    Bytes pending_;
    Micros last_byte_ = 0;
};

}  // namespace kadexa::sim
