// The data phase after a program or read header of generations III to VI: 4096-byte packets
// in, each answered "Z" once written; 4096-byte blocks out, one for each pull.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "sim/card_io.h"
#include "sim/sparse_store.h"

namespace kadexa::sim {

enum class WriteMode { And, Replace };  // NOR flash / managed storage

class DataPhase {
public:
    DataPhase(SparseStore& store, CardIo& io) : store_(store), io_(io) {}

    // Packets go to consecutive 4096-byte pieces from the start of block `first`.
    void begin_program(BlockKey first, std::uint32_t packets, WriteMode mode, Micros per_packet,
                       std::string what);
    void begin_read(BlockKey first, std::uint32_t packets, std::string what);
    bool programming() const { return program_left_ > 0; }
    bool reading() const { return read_left_ > 0; }
    // Packet bytes on the card by `at`; returns how many were taken (the rest is not data).
    std::size_t take(std::span<const std::uint8_t> bytes, Micros at);
    // Sends the next block; false when no read is open.
    bool pull(Micros start);
    // Abandons an unfinished program or read, saying so in the log.
    void abandon(Micros at, const std::string& why);
    void end();

private:
    BlockKey key_of(std::uint32_t index) const { return first_ + index / 16; }
    std::uint32_t offset_of(std::uint32_t index) const { return index % 16 * 4096; }

    SparseStore& store_;
    CardIo& io_;
    std::string what_;
    BlockKey first_ = 0;
    std::uint32_t index_ = 0;
    std::uint32_t program_left_ = 0;
    std::uint32_t read_left_ = 0;
    WriteMode mode_ = WriteMode::Replace;
    Micros per_packet_ = 0;
    Bytes packet_;
};

}  // namespace kadexa::sim
