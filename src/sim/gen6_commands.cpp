/*
 * Runs two command sets behind one feed: bytes go to raw_ until it handles 0xAA and calls back
 * into enter(), and from then on to the length-prefixed parser here. command_mode_ selects the set
 * and can flip in the middle of a buffer, so each feed loop stops at the switch and the remaining
 * bytes move to the other side. Each set has its own pending bytes and data phase, but both work
 * on the same store and CardIo. A leave command with the right guard word, or reset(), returns to
 * the raw set.
 */
#include "sim/gen6_commands.h"

#include <algorithm>
#include <cstring>

#include "core/link/protocol_constants.h"
#include "sim/frame.h"
#include "sim/hex_text.h"
#include "sim/timing.h"

namespace kadexa::sim {

namespace p = protocol;

namespace {

// Length bytes of the command mode (number of bytes that follow).
constexpr std::uint8_t kPullLength = 2;
constexpr std::uint8_t kSpaceWriteLength = 4;
constexpr std::uint8_t kLeaveLength = 5;
constexpr std::uint8_t kUnitLength = 9;
constexpr std::uint8_t kSystemReadLength = 13;
constexpr std::uint8_t kPresenceCode = 0x81;
constexpr std::uint32_t kSystemSpaceSelector = 1;
constexpr std::uint32_t kAreas = kSystemUnits / kSystemAreaUnits;

// A first byte outside this set is skipped as noise, so a new command with another length must be
// added here as well as in execute().
bool known_length(std::uint8_t length) {
    return length == kPullLength || length == kSpaceWriteLength || length == kLeaveLength ||
           length == kUnitLength || length == kSystemReadLength;
}

std::uint32_t be32(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 |
           static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Bytes a command needs in all: its length byte, what follows, and the presence checksum.
std::size_t needed(const Bytes& pending) {
    std::size_t size = static_cast<std::size_t>(pending[0]) + 1;
    if (pending[0] == kPullLength && pending.size() >= 2 && pending[1] == kPresenceCode) ++size;
    return size;
}

}  // namespace

// The lambda holds this, so the object must stay at its address for as long as raw_ may call it.
Gen6Firmware::Gen6Firmware(const Geometry& geometry, SparseStore& store, CardIo& io,
                           const Faults& faults)
    : geometry_(geometry),
      io_(io),
      raw_(geometry, store, io, faults, [this](Micros start) { enter(start); }),
      data_(store, io) {}

void Gen6Firmware::reset() {
    command_mode_ = false;
    raw_.reset();
    data_.end();
    pending_.clear();
}

// Unlike reset(), this keeps command_mode_: a port reopened by the host leaves the card in the
// command set it was using.
void Gen6Firmware::reopened() {
    raw_.reopened();
    pending_.clear();
    data_.abandon(last_byte_, "the host reopened the port");
}

// Runs inside raw_'s execute(), while feed() is still waiting for the count of used bytes. Setting
// last_byte_ makes the input timeout count from the entry and not from an earlier stay in this
// mode.
void Gen6Firmware::enter(Micros start) {
    command_mode_ = true;
    pending_.clear();
    data_.end();
    last_byte_ = start;
    io_.log(start, "command mode entered");
    io_.send(start, Bytes{p::kAnswerDone});
}

void Gen6Firmware::feed(std::span<const std::uint8_t> bytes, Micros at) {
    if (!command_mode_) {
        const std::size_t used = raw_.feed_until_mode_change(bytes, at);
        // With AA and a unit command in one buffer, raw_ uses one byte and the rest continues
        // below in command mode.
        if (!command_mode_ || used == bytes.size()) return;
        bytes = bytes.subspan(used);
    }
    feed_command_mode(bytes, at);
}

void Gen6Firmware::feed_command_mode(std::span<const std::uint8_t> bytes, Micros at) {
    if (at > last_byte_ + timing::kInputTimeout) {
        if (!pending_.empty()) io_.log(at, "incomplete command dropped: " + hex_bytes(pending_));
        pending_.clear();
        data_.abandon(at, "no data for " + std::to_string(timing::kInputTimeout / kMs) + " ms");
    }
    last_byte_ = at;
    std::size_t i = 0;
    std::size_t ignored = 0;
    while (i < bytes.size() && !io_.unplugged() && command_mode_) {
        if (data_.programming()) {
            i += data_.take(bytes.subspan(i), at);
            continue;
        }
        const std::uint8_t byte = bytes[i++];
        if (pending_.empty()) {
            // Only between commands; inside one, 0xAA is an ordinary data byte. This path bypasses
            // execute(), so an open read stays open.
            if (byte == p::kEnterCommandMode) {  // already there: say so again
                if (io_.pass_unit(at, "command")) io_.send(io_.start_at(at), Bytes{p::kAnswerDone});
                continue;
            }
            if (!known_length(byte)) {
                ++ignored;
                continue;
            }
        }
        pending_.push_back(byte);
        if (pending_.size() == needed(pending_)) {
            Bytes command = std::move(pending_);
            pending_.clear();
            execute(command, at);
        }
    }
    if (ignored) io_.log(at, std::to_string(ignored) + " bytes that start no command ignored");
    if (!command_mode_ && i < bytes.size()) raw_.feed(bytes.subspan(i), at);
}

// Dispatches on length and code together, so a known code under the wrong length is refused as
// unknown. The bytes of a refused command are already consumed, which keeps the parser in step
// with the next one. A refusal other than that of a pull still closes an open read.
void Gen6Firmware::execute(const Bytes& command, Micros at) {
    if (!io_.pass_unit(at, "command")) return;
    const Micros start = io_.start_at(at);
    io_.trace(start, "command " + hex_bytes(command));
    const std::uint8_t length = command[0];
    const std::uint8_t code = command[1];
    auto refuse = [&](const char* why) {
        io_.log(start, std::string(why) + ": " + hex_bytes(command) + ", no answer");
    };
    if (code != p::kPull && data_.reading()) data_.end();

    if (length == kUnitLength && (code == p::kProgramSector || code == p::kReadSector)) {
        const std::uint32_t unit = be32(command, 2);
        const std::uint32_t packets = be32(command, 6);
        if (unit >= geometry_.sectors || packets == 0 || packets > p::kPacketsPerSector)
            return refuse("unit header out of range");
        const std::string what = "unit " + std::to_string(unit);
        if (code == p::kProgramSector)
            data_.begin_program(unit, packets, WriteMode::Replace, io_.timing().managed_packet, what);
        else
            data_.begin_read(unit, packets, what);
        io_.send(start, Bytes{p::kAnswerDone});
    } else if (length == kSystemReadLength && code == p::kReadSystem) {
        const std::uint32_t unit = be32(command, 2);
        const std::uint32_t packets = be32(command, 6);
        // The selector is checked before the unit number, which has a meaning only within the
        // chosen space.
        if (be32(command, 10) != kSystemSpaceSelector) return refuse("unknown space");
        if (unit >= geometry_.system_units || packets == 0 || packets > p::kPacketsPerSector)
            return refuse("system unit header out of range");
        // The offset keeps system units apart from card units in the shared store: system unit 5
        // has key 2^32 + 5, while card unit 5 has key 5.
        data_.begin_read(kSystemSpaceKey + unit, packets, "system unit " + std::to_string(unit));
        io_.send(start, Bytes{p::kAnswerDone});
    } else if (length == kSpaceWriteLength && code == p::kWriteSystemSpace) {
        const std::uint32_t area = command[2];
        const std::uint32_t packets = static_cast<std::uint32_t>(command[3]) << 8 | command[4];
        // There are 256 / 64 = 4 areas, numbered 0 to 3. One write may span a whole area, so the
        // packet limit is 64 times that of a single unit.
        if (area >= kAreas || packets == 0 || packets > kSystemAreaUnits * p::kPacketsPerSector)
            return refuse("system-space write out of range");
        // The key is that of the area's first unit: area 2 starts at system unit 128.
        data_.begin_program(kSystemSpaceKey + area * kSystemAreaUnits, packets, WriteMode::Replace,
                            io_.timing().managed_packet, "system area " + std::to_string(area));
        io_.send(start, Bytes{p::kAnswerDone});
    } else if (length == kPullLength && code == p::kPull) {
        if (!data_.pull(start)) refuse("pull without an open read");
    } else if (length == kPullLength && code == kPresenceCode) {
        // command[3] exists because needed() asked for one byte more for this code. The checksum
        // also covers the length byte, so it spans three bytes here and two in the raw set.
        if (command[2] != p::kPresence || command[3] != sum8(std::span(command).first(3)))
            return refuse("bad presence frame");
        const std::uint8_t answer[] = {p::kPresence + p::kReplyOffset};
        io_.send_frame(start, answer);
    } else if (length == kLeaveLength && code == p::kLeaveCommandMode) {
        // The guard word must fit in the four bytes that a leave command carries after its code.
        // On a mismatch the mode stays as it is.
        if (std::memcmp(command.data() + 2, p::kLeaveGuardWord, sizeof p::kLeaveGuardWord) != 0)
            return refuse("leave with a wrong guard word, staying in command mode");
        // Clearing the flag ends the loop in feed_command_mode(), so later bytes are not parsed as
        // length-prefixed commands. Unlike the raw leave, this one is answered, and the answer is
        // handed over before io_.leave().
        command_mode_ = false;
        io_.log(start, "command mode left; the card waits for a new identification");
        io_.send(start, Bytes{p::kAnswerDone});
        io_.leave();
    } else {
        refuse("unknown command");
    }
}

}  // namespace kadexa::sim
