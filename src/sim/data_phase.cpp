/*
 * Moves 4096-byte packets between the link and the store. begin_program() or begin_read() sets the
 * start block and the packet count, then take() gathers and stores packets or pull() sends them
 * until the count runs out; opening one phase closes the other.
 */
#include "sim/data_phase.h"

#include <algorithm>

#include "core/link/protocol_constants.h"
#include "sim/timing.h"

namespace kadexa::sim {

namespace p = protocol;

void DataPhase::begin_program(BlockKey first, std::uint32_t packets, WriteMode mode,
                              Micros per_packet, std::string what) {
    end();
    first_ = first;
    program_left_ = packets;
    mode_ = mode;
    per_packet_ = per_packet;
    what_ = std::move(what);
    packet_.reserve(p::kPacketSize);
}

void DataPhase::begin_read(BlockKey first, std::uint32_t packets, std::string what) {
    end();
    first_ = first;
    read_left_ = packets;
    what_ = std::move(what);
}

void DataPhase::end() {
    index_ = 0;
    program_left_ = read_left_ = 0;
    packet_.clear();
}

void DataPhase::abandon(Micros at, const std::string& why) {
    // An open read ends without a log line.
    if (programming())
        io_.log(at, "program of " + what_ + " abandoned after " + std::to_string(index_) +
                        " packets and " + std::to_string(packet_.size()) + " bytes: " + why);
    end();
}

// Call it while programming(), since the countdown would wrap from 0. It takes at most the rest of
// one packet, so the caller loops; a partial packet waits in packet_.
std::size_t DataPhase::take(std::span<const std::uint8_t> bytes, Micros at) {
    const std::size_t take = std::min(bytes.size(), p::kPacketSize - packet_.size());
    packet_.insert(packet_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    if (packet_.size() < p::kPacketSize) return take;
    // A lost packet gets no answer and leaves index_ alone, so the next one lands in its place.
    // Packet 17 goes to block first_ + 1 at offset 4096.
    if (io_.pass_unit(at, "data packet")) {
        const Micros start = io_.start_at(at);
        if (mode_ == WriteMode::And)
            store_.program_and(key_of(index_), offset_of(index_), packet_);
        else
            store_.replace(key_of(index_), offset_of(index_), packet_);
        io_.busy_until(start + per_packet_);
        io_.send(start + per_packet_, Bytes{p::kAnswerDone});
        ++index_;
        if (--program_left_ == 0) {
            io_.trace(start, what_ + " programmed");
            end();
        }
    }
    packet_.clear();
    return take;
}

bool DataPhase::pull(Micros start) {
    if (!reading()) return false;
    Bytes block(p::kPacketSize);
    store_.read(key_of(index_), offset_of(index_), block);
    io_.busy_until(start + io_.timing().pull_fetch);
    io_.send_block(start + io_.timing().pull_fetch, std::move(block));
    ++index_;
    if (--read_left_ == 0) end();
    return true;
}

}  // namespace kadexa::sim
