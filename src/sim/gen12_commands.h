// Firmware of generations I and II: framed commands with checksums, sector select, flash
// command cycles (unlock sequences), 64 KB raw writes and reads with (sum, xor) answers,
// sector check and per-sector Q.C. While the flash erases, every frame gets a busy answer.
#pragma once

#include <optional>
#include <vector>

#include "sim/card_io.h"
#include "sim/firmware.h"
#include "sim/geometry.h"
#include "sim/nor_flash.h"
#include "sim/sparse_store.h"

namespace kadexa::sim {

// Payload of the answer to any frame that arrives while the flash is erasing; it matches
// no command, so the host keeps asking until the erase is over.
inline constexpr std::uint8_t kBusyReply = 0x7E;

class Gen12Firmware final : public Firmware {
public:
    Gen12Firmware(const Geometry& geometry, SparseStore& store, CardIo& io, const Faults& faults);

    void feed(std::span<const std::uint8_t> bytes, Micros at) override;
    void reset() override;
    void reopened() override;

private:
    enum class Phase { Frames, WriteData, ReadArmed, AnswerArmed };

    void consume(std::uint8_t byte, Micros at);
    void handle_frame(const Bytes& payload, Micros at);
    void handle_command(const Bytes& payload, Micros start);
    bool flash_cycle(std::uint16_t address, std::uint8_t data, Micros start);
    std::optional<std::uint32_t> transfer_sector(Micros at, const char* what);
    void finish_write(Micros at);
    void start_read(Micros at);
    void qc_step(std::uint8_t command, std::uint32_t sector, Micros start);
    bool gen1() const { return geometry_.generation == 1; }

    const Geometry& geometry_;
    SparseStore& store_;
    CardIo& io_;
    Micros chip_erase_time_;
    std::optional<std::uint32_t> qc_fail_;

    Phase phase_ = Phase::Frames;
    Bytes pending_;  // bytes of a frame not yet complete
    Micros last_byte_ = 0;
    Bytes data_;  // a 64 KB write being received
    std::uint32_t data_length_ = 0;
    std::uint32_t data_sector_ = 0;
    std::uint32_t read_length_ = 0;
    std::uint32_t read_sector_ = 0;
    std::uint8_t read_sum_ = 0;
    std::uint8_t read_xor_ = 0;

    std::uint32_t latched_ = 0;              // [82 01 s]: where flash cycles go
    std::optional<std::uint32_t> selected_;  // where transfers go (gen I: after [82 02 00])
    std::uint8_t address_high_ = 0;          // generation II address registers
    std::uint8_t address_low_ = 0;
    std::vector<NorDecoder> chips_;
    Micros flash_busy_until_ = 0;
};

}  // namespace kadexa::sim
