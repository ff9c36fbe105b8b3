#include "sim/gen12_commands.h"

#include <algorithm>

#include "core/link/protocol_constants.h"
#include "sim/frame.h"
#include "sim/hex_text.h"
#include "sim/timing.h"

namespace kadexa::sim {

namespace p = protocol;

namespace {

constexpr std::uint32_t kBootBlockSize = 8192;

Bytes ramp_sector() {
    Bytes bytes(kBlockSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

std::uint8_t reply(std::uint8_t command) {
    return static_cast<std::uint8_t>(command + p::kReplyOffset);
}

}  // namespace

Gen12Firmware::Gen12Firmware(const Geometry& geometry, SparseStore& store, CardIo& io,
                             const Faults& faults)
    : geometry_(geometry), store_(store), io_(io), qc_fail_(faults.qc_fail_sector) {
    const bool first = geometry.generation == 1;
    if (faults.fast_erase)
        chip_erase_time_ =
            first ? io_.timing().gen1_fast_chip_erase : io_.timing().gen2_fast_chip_erase;
    else
        chip_erase_time_ = first ? io_.timing().gen1_chip_erase : io_.timing().gen2_chip_erase;
    // One decoder per chip, because each chip follows its own progress through the unlock
    // sequence, which differs between the two generations.
    chips_.assign(static_cast<std::size_t>(geometry.chips),
                  NorDecoder(first ? kGen1Unlock : kGen2Unlock));
}

// Leaves flash_busy_until_ alone, so an erase under way still answers busy after a new
// identification.
void Gen12Firmware::reset() {
    phase_ = Phase::Frames;
    pending_.clear();
    data_.clear();
    latched_ = 0;
    selected_.reset();
    address_high_ = address_low_ = 0;
    for (auto& chip : chips_) chip.reset();
}

void Gen12Firmware::reopened() {
    pending_.clear();
    // An armed read survives, as do the sector selection and the unlock state of the chips.
    if (phase_ == Phase::WriteData) phase_ = Phase::Frames;
}

void Gen12Firmware::feed(std::span<const std::uint8_t> bytes, Micros at) {
    const bool unfinished = !pending_.empty() || phase_ == Phase::WriteData;
    // The gap is measured from the previous call. After it, leftovers are discarded, so that the
    // next byte can start a fresh frame rather than finish a stale one.
    if (unfinished && at > last_byte_ + timing::kInputTimeout) {
        io_.log(at, phase_ == Phase::WriteData
                        ? "64 KB write abandoned after " + std::to_string(data_.size()) + " bytes"
                        : "incomplete frame dropped: " + hex_bytes(pending_));
        pending_.clear();
        phase_ = Phase::Frames;
    }
    last_byte_ = at;
    std::size_t i = 0;
    while (i < bytes.size() && !io_.unplugged()) {
        if (phase_ == Phase::WriteData) {
            const std::size_t take =
                std::min<std::size_t>(data_length_ - data_.size(), bytes.size() - i);
            data_.insert(data_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                         bytes.begin() + static_cast<std::ptrdiff_t>(i + take));
            i += take;
            if (data_.size() == data_length_) finish_write(at);
            continue;
        }
        consume(bytes[i++], at);
    }
}

void Gen12Firmware::consume(std::uint8_t byte, Micros at) {
    // In these phases 0x00 is the host's request for the next part. Other bytes without the length
    // flag are ignored, while one with it gives up the read and goes on as the first byte of a
    // frame.
    if (phase_ == Phase::ReadArmed || phase_ == Phase::AnswerArmed) {
        if (byte == 0x00) {
            if (phase_ == Phase::ReadArmed) {
                start_read(at);
            } else {
                phase_ = Phase::Frames;
                io_.send_sums(io_.start_at(at), p::kDataAnswer, read_sum_, read_xor_);
            }
            return;
        }
        if (!(byte & p::kFrameLengthFlag)) return;
        phase_ = Phase::Frames;  // a new frame ends the read
    }
    if (phase_ == Phase::WriteData) {  // a resync inside the frame buffer started a write
        data_.push_back(byte);
        if (data_.size() == data_length_) finish_write(at);
        return;
    }
    if (pending_.empty() && !(byte & p::kFrameLengthFlag)) {
        io_.trace(at, "stray byte " + hex_byte(byte) + " ignored");
        return;
    }
    pending_.push_back(byte);
    // The low seven bits count the payload; the length byte and the checksum add 2. 0x81 announces
    // 3 bytes in all.
    const std::size_t length = static_cast<std::size_t>(pending_[0] & 0x7F) + 2;
    if (pending_.size() < length) return;
    if (pending_.back() == sum8(std::span(pending_).first(length - 1))) {
        Bytes payload(pending_.begin() + 1, pending_.end() - 1);
        pending_.clear();
        handle_frame(payload, at);
        return;
    }
    // A bad checksum: the frame may have started later; look again from the next byte.
    io_.log(at, "frame with a wrong checksum dropped: " + hex_bytes(pending_));
    // Copied because consume() refills pending_. Take 82 81 05 86, a stray 82 before a good frame:
    // the first three bytes sum to 08, not 86, so the rest is fed again and 81 05 86 passes, as 81
    // + 05 = 86. Each round drops a byte, so the recursion ends.
    Bytes rest(pending_.begin() + 1, pending_.end());
    pending_.clear();
    for (std::uint8_t b : rest) consume(b, at);
}

void Gen12Firmware::handle_frame(const Bytes& payload, Micros at) {
    if (!io_.pass_unit(at, "frame")) return;
    const Micros start = io_.start_at(at);
    io_.trace(start, "frame " + hex_bytes(payload));
    // An erase does not occupy the processor: frames are still answered, but with busy and without
    // being carried out. The host can poll this way until the erase is over.
    if (start < flash_busy_until_) {
        const std::uint8_t busy[] = {kBusyReply};
        io_.send_frame(start, busy);
        return;
    }
    if (payload.empty()) return;
    handle_command(payload, start);
}

void Gen12Firmware::handle_command(const Bytes& payload, Micros start) {
    const std::uint8_t command = payload[0];
    const std::size_t size = payload.size();
    const std::uint8_t arg = size > 1 ? payload[1] : 0;
    const std::uint8_t answer[] = {reply(command)};
    auto bad = [&](const std::string& why) {
        io_.log(start, why + ": " + hex_bytes(payload) + ", no answer");
    };

    if (command == p::kPresence && size == 1) {
        io_.send_frame(start, answer);
    } else if (command == p::kLeave && size == 1) {
        io_.trace(start, "leave: the card waits for a new identification");
        io_.leave();
    } else if (command == p::kSelectSector && size == 2) {
        // Refused before latched_ changes, so the previous selection stays in force.
        if (arg >= geometry_.sectors) return bad("select of a sector the card does not have");
        latched_ = arg;
        if (!gen1()) selected_ = arg;
        io_.send_frame(start, answer);
    } else if (command == p::kAddressLow && size == 2) {  // generation I: second select step
        if (gen1())
            selected_ = latched_;
        else
            address_low_ = arg;
        io_.send_frame(start, answer);
    } else if (command == p::kAddressHigh && size == 2 && !gen1()) {
        address_high_ = arg;
        io_.send_frame(start, answer);
    } else if (command == p::kWriteDataByte && size == 2 && !gen1()) {
        const auto address = static_cast<std::uint16_t>(address_high_ << 8 | address_low_);
        const std::uint8_t busy[] = {kBusyReply};
        io_.send_frame(start,
                       flash_cycle(address, arg, start) ? std::span(busy) : std::span(answer));
    } else if (command == p::kFlashCommand && size == 2 && gen1()) {
        const std::uint8_t busy[] = {kBusyReply};
        const bool erasing = flash_cycle(gen1_cycle_address(arg, kGen1Unlock), arg, start);
        io_.send_frame(start, erasing ? std::span(busy) : std::span(answer));
    } else if ((command == p::kWrite64K || command == p::kRead64K) && size == 3) {
        auto sector = transfer_sector(start, command == p::kWrite64K ? "write" : "read");
        if (!sector) return;
        // The field holds the length less one: 00 00 means 1 byte and FF FF means 65536.
        const std::uint32_t length = (static_cast<std::uint32_t>(payload[1]) << 8 | payload[2]) + 1;
        if (command == p::kWrite64K) {
            phase_ = Phase::WriteData;
            data_.clear();
            data_.reserve(length);
            data_length_ = length;
            data_sector_ = *sector;
        } else {
            phase_ = Phase::ReadArmed;
            read_length_ = length;
            read_sector_ = *sector;
        }
        io_.send_frame(start, answer);
    } else if (command == p::kCheckSector && size == 1) {
        auto sector = transfer_sector(start, "check");
        if (!sector) return;
        const auto [sum, x] = store_.sums(*sector);
        io_.busy_until(start + io_.timing().check_sector);
        io_.send_sums(start + io_.timing().check_sector, reply(command), sum, x);
    } else if ((command == p::kQcStep1 || command == p::kQcStep2) && size == 2) {
        if (arg >= geometry_.sectors) return bad("Q.C. of a sector the card does not have");
        qc_step(command, arg, start);
    } else {
        bad("unknown command");
    }
}

std::optional<std::uint32_t> Gen12Firmware::transfer_sector(Micros at, const char* what) {
    if (!selected_) {
        io_.log(at, std::string(what) + " before the sector select was completed, no answer");
        return std::nullopt;
    }
    return selected_;
}

// Passes one write cycle to the chip that holds latched_ and returns true if it completed an erase
// sequence. The store is erased at once; the duration is simulated by flash_busy_until_, during
// which no frame can read the early result.
bool Gen12Firmware::flash_cycle(std::uint16_t address, std::uint8_t data, Micros start) {
    const int chip = chip_of(geometry_, latched_);
    const auto command = chips_[static_cast<std::size_t>(chip)].write(address, data);
    if (!command) return false;
    Micros duration = 0;
    std::string what;
    if (command->kind == NorErase::Chip) {
        const BlockKey first = static_cast<BlockKey>(chip) * geometry_.sectors_per_chip;
        store_.erase_range(first, first + geometry_.sectors_per_chip);
        duration = chip_erase_time_;
        what = "chip " + std::to_string(chip) + " erase";
    } else if (is_boot_sector(geometry_, latched_)) {
        // Address 0x60 gives 0x60 >> 5 = 3, the block at offset 24576.
        const std::uint32_t block = (command->address & 0xFF) >> 5;  // low address byte, bits 7-5
        store_.erase_part(latched_, block * kBootBlockSize, kBootBlockSize);
        duration = io_.timing().boot_block_erase;
        what = "sector " + hex_byte(static_cast<std::uint8_t>(latched_)) + " 8 KB block " +
               std::to_string(block) + " erase";
    } else {
        store_.erase(latched_);
        duration = io_.timing().sector_erase;
        what = "sector " + hex_byte(static_cast<std::uint8_t>(latched_)) + " erase";
    }
    flash_busy_until_ = start + duration;
    io_.log(start, what + " started, busy for " + std::to_string(duration / kMs) + " ms");
    return true;
}

void Gen12Firmware::finish_write(Micros at) {
    phase_ = Phase::Frames;
    if (!io_.pass_unit(at, "64 KB data block")) return;
    const Micros start = io_.start_at(at);
    store_.program_and(data_sector_, 0, data_);
    // Programming can clear bits but not set them: 0x0F written over 0xF0 leaves 0x00. The sums
    // are therefore taken from what the flash now holds, so a write onto an unerased sector can
    // show up at the host.
    Bytes written(data_.size());
    store_.read(data_sector_, 0, written);
    // Multiplied before dividing, so that a short write keeps its share of the time; half a block
    // takes half of it.
    const Micros done = start + io_.timing().program_64k * data_.size() / kBlockSize;
    io_.busy_until(done);
    io_.trace(start, "sector " + hex_byte(static_cast<std::uint8_t>(data_sector_)) + " programmed");
    io_.send_sums(done, p::kDataAnswer, sum8(written), xor8(written));
    data_.clear();
}

void Gen12Firmware::start_read(Micros at) {
    const Micros start = io_.start_at(at);
    Bytes data(read_length_);
    store_.read(read_sector_, 0, data);
    // Taken from the unaltered data before send_block() may flip a byte, so the host's own sums
    // can reveal the fault.
    read_sum_ = sum8(data);
    read_xor_ = xor8(data);
    phase_ = Phase::AnswerArmed;
    io_.send_block(start, std::move(data));
}

void Gen12Firmware::qc_step(std::uint8_t command, std::uint32_t sector, Micros start) {
    const bool loop = command == p::kQcStep2;
    if (loop) {
        static const Bytes ramp = ramp_sector();
        // The ramp is programmed over what is there, so its sums come out right if the sector was
        // blank. Every 256 bytes add 0x80 to the sum, and an even number of such runs brings sum
        // and xor to 0.
        store_.program_and(sector, 0, ramp);
    }
    auto [sum, x] = store_.sums(sector);
    if (qc_fail_ && *qc_fail_ == sector) {
        sum = 0x5A;
        x = 0xA5;
        io_.log(start,
                "fault: Q.C. of sector " + hex_byte(static_cast<std::uint8_t>(sector)) + " fails");
    }
    const Micros done = start + (loop ? io_.timing().qc_loop_sector : io_.timing().qc_blank_sector);
    io_.busy_until(done);
    io_.send_sums(done, reply(command), sum, x);
}

}  // namespace kadexa::sim
