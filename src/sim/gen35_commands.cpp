/*
 * Plays the card's side of the raw, fixed-length command protocol. Incoming bytes are collected
 * until the length implied by the first one is reached; then execute() acts on the command and
 * hands its answers to io_ with the simulated time at which they are due. A program header opens
 * data_, which receives the bytes that follow instead of the collector; a read header opens it for
 * pulls. Erases change the store at once, so the time they take shows only in the answer and the
 * busy period.
 */
#include "sim/gen35_commands.h"

#include <algorithm>

#include "core/link/protocol_constants.h"
#include "sim/frame.h"
#include "sim/hex_text.h"
#include "sim/qc_stream.h"
#include "sim/timing.h"

namespace kadexa::sim {

namespace p = protocol;

namespace {

// Big-endian. Nothing is checked here, so the caller must hold at least at + 4 bytes: 00 00 01 02
// gives 258.
std::uint32_t be32(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 |
           static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

}  // namespace

// Geometry, store, io and faults are kept as references and must outlive this object.
RawCommands::RawCommands(const Geometry& geometry, SparseStore& store, CardIo& io,
                         const Faults& faults, std::function<void(Micros)> enter_command_mode)
    : geometry_(geometry),
      store_(store),
      io_(io),
      faults_(faults),
      enter_command_mode_(std::move(enter_command_mode)),
      addressable_(std::min<std::uint64_t>(geometry.sectors, 65536)),
      data_(store, io) {}

void RawCommands::reset() {
    data_.end();
    pending_.clear();
}

// The open data phase is abandoned with a reason rather than simply ended as in reset(). No time
// is passed in, so the moment of the last input is used.
void RawCommands::reopened() {
    pending_.clear();
    data_.abandon(last_byte_, "the host reopened the port");
}

// Counts the code byte itself. The result 0 means that no command starts with this byte, which
// lets the feed loop skip stray bytes until a known code turns up.
std::size_t RawCommands::command_length(std::uint8_t first) const {
    const bool long_system = geometry_.generation >= 4;  // logical sector appended
    switch (first) {
        case 0x81:
            return 3;  // framed presence check or leave
        case p::kProgramSector:
        case p::kReadSector:
            return 7;
        case p::kProgramSystem:
        case p::kReadSystem:
            return long_system ? 9 : 7;
        case p::kErasePair:
            return 3;
        case p::kEraseChip:
        case p::kPull:
            return 1;
        case p::kQc3Step1:
        case p::kQc3Step2:
            return 2;
        // Without the callback 0xAA starts no command, so execute() never gets to call an empty
        // std::function, which would throw.
        case p::kEnterCommandMode:
            return enter_command_mode_ ? 1 : 0;
        default:
            return 0;
    }
}

void RawCommands::feed(std::span<const std::uint8_t> bytes, Micros at) {
    feed_until_mode_change(bytes, at);
}

std::size_t RawCommands::feed_until_mode_change(std::span<const std::uint8_t> bytes, Micros at) {
    // Checked before the new bytes are looked at; otherwise they would complete a command or a
    // transfer the host gave up long ago. A gap of exactly the timeout is still accepted.
    if (at > last_byte_ + timing::kInputTimeout) {
        if (!pending_.empty()) io_.log(at, "incomplete command dropped: " + hex_bytes(pending_));
        pending_.clear();
        data_.abandon(at, "no data for " + std::to_string(timing::kInputTimeout / kMs) + " ms");
    }
    last_byte_ = at;
    mode_changed_ = false;
    std::size_t i = 0;
    std::size_t ignored = 0;
    while (i < bytes.size() && !io_.unplugged() && !mode_changed_) {
        // Program data may hold any byte value, so it must bypass the command codes. take()
        // reports how many bytes it used, and the rest of the span goes round the loop again,
        // possibly as the next command.
        if (data_.programming()) {
            i += data_.take(bytes.subspan(i), at);
            continue;
        }
        const std::uint8_t byte = bytes[i++];
        if (pending_.empty() && command_length(byte) == 0) {
            ++ignored;
            continue;
        }
        pending_.push_back(byte);
        // Only a byte with a non-zero length gets into an empty pending_, so the size always meets
        // its target. One-byte commands run at once.
        if (pending_.size() == command_length(pending_[0])) {
            // A moved-from vector has no guaranteed contents, so the clear() is what makes
            // pending_ empty before the command runs.
            Bytes command = std::move(pending_);
            pending_.clear();
            execute(command, at);
        }
    }
    if (ignored) io_.log(at, std::to_string(ignored) + " bytes that start no command ignored");
    return i;
}

void RawCommands::execute(const Bytes& command, Micros at) {
    if (!io_.pass_unit(at, "command")) return;
    const Micros start = io_.start_at(at);
    io_.trace(start, "command " + hex_bytes(command));
    const std::uint8_t code = command[0];
    // Pull is the one command that continues an open read; every other one closes it, even a 0x81
    // frame whose checksum turns out wrong.
    if (code != p::kPull && data_.reading()) data_.end();
    switch (code) {
        case 0x81:
            if (command[2] != sum8(std::span(command).first(2))) {
                io_.log(start, "frame with a wrong checksum dropped: " + hex_bytes(command));
            } else if (command[1] == p::kPresence) {
                const std::uint8_t answer[] = {p::kPresence + p::kReplyOffset};
                io_.send_frame(start, answer);
            } else if (command[1] == p::kLeave) {
                io_.trace(start, "leave: the card waits for a new identification");
                io_.leave();
            } else {
                io_.log(start, "unknown frame " + hex_bytes(command) + ", no answer");
            }
            break;
        case p::kProgramSector:
        case p::kReadSector:
        case p::kProgramSystem:
        case p::kReadSystem:
            sector_header(command, start);
            break;
        case p::kErasePair: {
            const std::uint32_t sector = static_cast<std::uint32_t>(command[1]) << 8 | command[2];
            if (sector >= addressable_) {
                io_.log(start, "erase of a sector the card does not have: " + hex_bytes(command));
                break;
            }
            // Clearing the lowest bit finds the even sector of the pair: 4 and 5 both give first =
            // 4, and the range 4 to 6 covers both.
            const BlockKey first = sector & ~1u;
            store_.erase_range(first, first + 2);
            io_.busy_until(start + io_.timing().pair_erase);
            io_.send(start + io_.timing().pair_erase, Bytes{p::kAnswerDone});
            break;
        }
        case p::kEraseChip: {
            // Uses the full sector count, not addressable_, so sectors beyond the reach of 16-bit
            // numbers are erased too.
            store_.erase_range(0, geometry_.sectors);
            const Micros done = start + chip_erase_time();
            io_.log(start, "whole flash erase, done after " + std::to_string((done - start) / kMs) +
                               " ms");
            io_.busy_until(done);
            io_.send(done, Bytes{p::kAnswerDone});
            break;
        }
        case p::kQc3Step1:
        case p::kQc3Step2:
            self_test(code == p::kQc3Step1 ? 0 : 1, command[1], start);
            break;
        case p::kPull:
            if (!data_.pull(start)) io_.log(start, "pull without an open read, no answer");
            break;
        case p::kEnterCommandMode:
            // Stops the feed loop right after this byte, so that the caller can pass the remaining
            // bytes to the other command set. The callback sends the answer.
            mode_changed_ = true;
            enter_command_mode_(start);
            break;
        default:
            break;
    }
}

// Checks and opens a transfer for plain and system commands alike. Only the first seven bytes are
// read, so the two extra ones of a long system header have no effect here. A refused header opens
// no data phase, and whatever follows it is read as commands again.
void RawCommands::sector_header(const Bytes& command, Micros start) {
    const std::uint8_t code = command[0];
    const std::uint32_t sector = static_cast<std::uint32_t>(command[1]) << 8 | command[2];
    const std::uint32_t packets = be32(command, 3);
    if (sector >= addressable_ || packets == 0 || packets > p::kPacketsPerSector) {
        io_.log(start, "header out of range: " + hex_bytes(command) + ", no answer");
        return;
    }
    const std::string what = "sector " + std::to_string(sector);
    if (code == p::kProgramSector || code == p::kProgramSystem) {
        const bool nor = geometry_.nor;
        // NOR cells can only be cleared by programming, so new data is ANDed with the old and
        // needs an erase first; managed flash simply takes the new data.
        data_.begin_program(sector, packets, nor ? WriteMode::And : WriteMode::Replace,
                            nor ? io_.timing().nor_packet : io_.timing().managed_packet, what);
    } else {
        data_.begin_read(sector, packets, what);
    }
    io_.send(start, Bytes{p::kAnswerDone});
}

Micros RawCommands::chip_erase_time() const {
    return geometry_.nor ? io_.timing().nor_chip_erase_per_sector * geometry_.sectors
                         : io_.timing().managed_chip_erase;
}

// Works out the whole answer stream in advance and queues it with future times, then keeps the
// card busy until the last answer. The flash is erased for either step, even when a failure is
// injected through faults_. The plan must yield at least one answer, because back() is used on the
// list.
void RawCommands::self_test(int step, std::uint8_t sequence, Micros start) {
    QcPlan plan;
    plan.step = step;
    // Generation III reports one group per sector, the others a fixed 128 whatever their size.
    plan.groups = geometry_.generation == 3 ? static_cast<std::uint32_t>(geometry_.sectors) : 128;
    plan.sequence = sequence;
    plan.start = start;
    plan.erase_time = chip_erase_time();
    plan.mark_interval = io_.timing().qc_mark;
    plan.fail_group = faults_.qc_fail_sector;
    plan.fail_in_write = faults_.qc_fail_in_write;
    store_.erase_range(0, geometry_.sectors);
    const auto answers = qc_stream(plan);
    io_.log(start, std::string("self-test STEP") + (step == 0 ? "1" : "2") + ": " +
                       std::to_string(answers.size()) + " answers, the last after " +
                       std::to_string((answers.back().at - start) / kMs) + " ms");
    for (const auto& answer : answers) io_.send(answer.at, answer.bytes);
    io_.busy_until(answers.back().at);
}

}  // namespace kadexa::sim
