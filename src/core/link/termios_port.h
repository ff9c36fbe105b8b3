// TermiosPort: the production serial port over POSIX termios + poll(), for real USB-serial
// ports and pseudo-terminals alike; plus what the system says about a port's path.
// Platform-specific (Linux: CMSPAR, TIOCEXCL, /proc).
//
// Example: TermiosPort port(loop); if (port.open("/dev/ttyUSB0", settings).ok()) ...
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/event_loop.h"
#include "core/link/port_advice.h"
#include "core/link/serial_port.h"

namespace kadexa {

// Received bytes are gathered into one chunk for the receiver until they complete the answer
// under way by its known length, or else until the line stays quiet for the read interval
// (0: each read is a chunk); chunks are handed over while the loop pumps.
class TermiosPort final : public SerialPort, public EventSource {
public:
    explicit TermiosPort(EventLoop& loop);
    ~TermiosPort() override;
    TermiosPort(const TermiosPort&) = delete;
    TermiosPort& operator=(const TermiosPort&) = delete;

    // Raw 8-bit line, no flow control, DTR and RTS off, exclusive; closes what was open.
    [[nodiscard]] OpenResult open(const std::string& name, const LineSettings& settings) override;
    void close() override;
    bool is_open() const override { return fd_ >= 0; }
    // Writes without waiting for the bytes to leave; waits for room in the kernel's buffer
    // only as long as the bytes take on the line plus a second. False when not all was taken.
    bool WriteCommData(const std::uint8_t* data, std::size_t length) override;
    void set_receiver(Receiver receiver) override { receiver_ = std::move(receiver); }
    void set_answer_length(AnswerLength rule) override { answer_length_ = std::move(rule); }

    int fd() const override { return fd_; }
    std::uint64_t due_ms() const override;
    void dispatch() override;

private:
    void deliver();
    bool answer_complete() const;

    EventLoop& loop_;
    int fd_ = -1;
    LineSettings settings_;
    Receiver receiver_;
    AnswerLength answer_length_;
    std::vector<std::uint8_t> pending_;
    std::uint64_t last_rx_ms_ = 0;
};

// speed_t constant for a baud rate, or nullopt when the platform has none.
std::optional<unsigned> termios_speed(int baud);

// Best effort: "name (pid N)" of a process that holds the device open, found through
// /proc/*/fd; empty when none can be seen (other users' processes are hidden from us).
std::string find_port_holder(const std::string& device);

// The facts about a port's path as the system sees them: its kind, owner, group and mode,
// and, for a character device, another process holding it open.
PortFacts system_port_facts(const std::string& device);

}  // namespace kadexa
