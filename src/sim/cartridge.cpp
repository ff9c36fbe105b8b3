/*
 * Routes the host's bytes by line setting: at the probe settings they can identify the card, at
 * the generation's own settings they go to its firmware, and elsewhere they are refused with a log
 * line. Answers collect in the link model, stamped with the time they are due, and leave through
 * the take_output calls. Identification opens the way to the firmware, and a leave command closes
 * it again.
 */
#include "sim/cartridge.h"

#include "core/link/protocol_constants.h"
#include "sim/gen12_commands.h"
#include "sim/gen35_commands.h"
#include "sim/gen6_commands.h"
#include "sim/identify.h"

namespace kadexa::sim {

namespace {

// Expects a generation from 1 to 6; 3, 4 and 5 share the last class.
std::unique_ptr<Firmware> make_firmware(const Geometry& geometry, SparseStore& store, CardIo& io,
                                        const Faults& faults) {
    if (geometry.generation <= 2)
        return std::make_unique<Gen12Firmware>(geometry, store, io, faults);
    if (geometry.generation == 6)
        return std::make_unique<Gen6Firmware>(geometry, store, io, faults);
    return std::make_unique<RawCommands>(geometry, store, io, faults);
}

std::string expectation(int generation, bool identified) {
    if (!identified)
        return "until identified the card answers only the identify byte, at " +
               describe(probe_line());
    return std::string("generation ") + generation_name(generation) + " talks at " +
           describe(generation_line(generation)) + " after identification";
}

}  // namespace

Cartridge::Cartridge(const Config& config)
    : config_(config),
      geometry_(geometry_for(config)),
      log_([this](Micros at, const std::string& line) {
          if (sink_) sink_("[" + std::to_string(at / kMs) + " ms] " + line);
      }),
      link_(config.link),
      faults_(config.faults),
      io_(link_, faults_, log_, config.verbose, config_.timing),
      firmware_(make_firmware(geometry_, store_, io_, config_.faults)) {}

// Members are destroyed in reverse order, image_ before store_, so the store lets go of its
// backing file first.
Cartridge::~Cartridge() {
    store_.set_backing(nullptr);
}

std::string Cartridge::attach_image(const std::string& path) {
    const Geometry& g = geometry_;
    // Keys the image may hold: data sectors from 0, and the system units in their own range from
    // kSystemSpaceKey.
    auto valid = [&g](BlockKey key) {
        return key < g.sectors ||
               (key >= kSystemSpaceKey && key < kSystemSpaceKey + g.system_units);
    };
    ImageOpen opened = ImageFile::open(path, g.generation, store_, valid,
                                       [this](const std::string& e) { log_(0, e); });
    if (!opened.file) return opened.error;
    image_ = std::move(opened.file);
    store_.set_backing(image_.get());
    return {};
}

void Cartridge::set_line(const LineConfig& line, bool reopened) {
    line_ = line;
    // A mere change of settings keeps queued answers and half-received input. Neither case touches
    // identified_.
    if (!reopened) return;
    link_.clear();
    firmware_->reopened();
    io_.trace(0, "port opened at " + describe(line));
}

void Cartridge::receive(std::span<const std::uint8_t> bytes, std::uint64_t now_ms) {
    receive_at(bytes, now_ms * kMs);
}

void Cartridge::receive_at(std::span<const std::uint8_t> bytes, Micros now) {
    if (bytes.empty() || io_.unplugged()) return;
    const Micros at = link_.arrive(bytes.size(), now);
    if (link_.saturated()) {
        refuse(bytes.size(), at, "the card's answers are not being collected; its input is full");
        return;
    }
    // Checked before identified_, so a card already in use can be identified again.
    if (line_mismatch(line_, probe_line()).empty()) {
        probe_bytes(bytes, at);
        return;
    }
    const int generation = geometry_.generation;
    if (!line_mismatch(line_, generation_line(generation)).empty()) {
        refuse(
            bytes.size(), at,
            "the host talks at " + describe(line_) + "; " + expectation(generation, identified_));
        return;
    }
    if (!identified_) {
        refuse(bytes.size(), at, "not identified yet; " + expectation(generation, false));
        return;
    }
    refusal_.reset();
    firmware_->feed(bytes, at);
    // The leave flag is read after the whole feed, so bytes behind a leave in the same call still
    // reach the firmware.
    if (io_.take_leave()) identified_ = false;
}

void Cartridge::probe_bytes(std::span<const std::uint8_t> bytes, Micros at) {
    std::size_t ignored = 0;
    for (std::uint8_t byte : bytes) {
        if (byte != protocol::kIdentify) {
            ++ignored;
            continue;
        }
        if (!io_.pass_unit(at, "identify byte")) continue;
        link_.cancel_from(at);  // a reset card forgets answers it had not begun
        // Moves the busy time back if work was pending, so the next command need not wait for it.
        io_.busy_until(at);
        firmware_->reset();
        identified_ = true;
        refusal_.reset();
        io_.trace(at, "identified");
        io_.send_frame_bytes(at, identify_frame(geometry_, config_.aux, config_.serial));
        if (io_.unplugged()) break;
    }
    if (ignored) refuse(ignored, at, "at the probe settings only the identify byte is answered");
}

void Cartridge::refuse(std::size_t count, Micros at, const std::string& why) {
    // A host repeating the same mistake logs one line until the reason changes or accepted bytes
    // reset refusal_.
    if (refusal_ == why) return;
    refusal_ = why;
    log_(at,
         "not answering " + std::to_string(count) + " byte" + (count == 1 ? "" : "s") + ": " + why);
}

std::uint64_t Cartridge::next_output_ms() const {
    const Micros due = link_.next_due();
    // Rounded up, so that take_output() at the returned time finds the bytes: 1500 us gives 2 ms,
    // while 1 ms would be too early.
    return due == kNoTime ? UINT64_MAX : (due + kMs - 1) / kMs;
}

Bytes Cartridge::take_output(std::uint64_t now_ms) {
    return link_.take(now_ms * kMs);
}

Micros Cartridge::next_output_at() const {
    return link_.next_due();
}

Bytes Cartridge::take_output_at(Micros now) {
    return link_.take(now);
}

}  // namespace kadexa::sim
