// Cartridge: a simulated Kadexa cartridge of any generation, from the device side. It takes
// the host's bytes with a time stamp and the host's line settings, and gives back its
// answers when they are due; it owns no clock, so it runs on virtual or real time alike.
//
// Example: Cartridge card(config); card.set_line(probe, true); card.receive(bytes, now);
//          while (card.next_output_ms() <= now) host_gets(card.take_output(now));
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "sim/card_io.h"
#include "sim/config.h"
#include "sim/faults.h"
#include "sim/firmware.h"
#include "sim/geometry.h"
#include "sim/image_file.h"
#include "sim/line.h"
#include "sim/link_model.h"
#include "sim/sparse_store.h"

namespace kadexa::sim {

class Cartridge {
public:
    // config must pass check_config().
    explicit Cartridge(const Config& config);
    ~Cartridge();
    Cartridge(const Cartridge&) = delete;
    Cartridge& operator=(const Cartridge&) = delete;

    // Keeps the flash in this image file from now on, after loading what it holds.
    // Returns an error text, empty on success.
    [[nodiscard]] std::string attach_image(const std::string& path);
    // Log lines, each starting with the card's time in milliseconds.
    void set_log(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

    // The host's line settings. reopened: the host (re)opened its port, so answers not yet
    // delivered and input not yet complete are dropped.
    void set_line(const LineConfig& line, bool reopened);
    // Bytes the host wrote at now_ms (non-decreasing from call to call).
    void receive(std::span<const std::uint8_t> bytes, std::uint64_t now_ms);
    // When the next answer bytes are due; UINT64_MAX when none are pending.
    std::uint64_t next_output_ms() const;
    // The answer bytes due by now_ms, in order (may be empty).
    Bytes take_output(std::uint64_t now_ms);
    // The same on the card's own microsecond time line, for a server on real time that
    // must not round the link's pacing to milliseconds. next_output_at: kNoTime when none.
    void receive_at(std::span<const std::uint8_t> bytes, Micros now);
    Micros next_output_at() const;
    Bytes take_output_at(Micros now);
    // Answer bytes produced and not yet taken: a host that does not read makes this grow.
    std::size_t queued_output() const { return link_.queued_bytes(); }
    // False once unplugged (by fault) and the last answer has gone out.
    bool connected() const { return !(io_.unplugged() && link_.idle()); }
    // True from the unplug on, while its last answer may still be going out.
    bool unplugged() const { return io_.unplugged(); }

    bool identified() const { return identified_; }
    bool command_mode() const { return firmware_->command_mode(); }
    const Geometry& geometry() const { return geometry_; }
    const LineConfig& line() const { return line_; }
    SparseStore& flash() { return store_; }
    // The injected faults from now on, counted afresh: a test that wants a fault in one
    // command arms it once the host has detected the card and read its catalogue.
    void arm_faults(const Faults& faults) { faults_ = FaultState(faults); }
    // Commands and packets counted since the faults were last armed: the range in which an
    // unplug point can fall.
    std::uint64_t units_seen() const { return faults_.units(); }
    // Bulk blocks (64 KB reads, 4096-byte pulls) sent since the faults were last armed.
    std::uint64_t blocks_sent() const { return faults_.blocks(); }

private:
    void probe_bytes(std::span<const std::uint8_t> bytes, Micros at);
    void refuse(std::size_t count, Micros at, const std::string& why);

    Config config_;
    Geometry geometry_;
    std::function<void(const std::string&)> sink_;
    LogSink log_;
    LinkModel link_;
    FaultState faults_;
    CardIo io_;
    SparseStore store_;
    std::unique_ptr<ImageFile> image_;
    std::unique_ptr<Firmware> firmware_;
    LineConfig line_;
    bool identified_ = false;
    std::optional<std::string> refusal_;  // the last refusal logged, not repeated
};

}  // namespace kadexa::sim
