// SerialPort: the port to the cartridge (the component `Comm1`), and the far end of an
// in-process port. Adapters: termios + poll() for real ports and ptys, in-process for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kadexa {

enum class Parity { None, Mark };

struct LineSettings {
    int baud = 115200;
    int data_bits = 8;
    Parity parity = Parity::None;
    int stop_bits = 2;
    int read_interval_ms = 10;
    bool operator==(const LineSettings&) const = default;
};

enum class OpenError { None, NotFound, PermissionDenied, Busy, Other };

struct OpenResult {
    OpenError error = OpenError::None;
    std::string detail;  // names the call that failed, for the log
    bool ok() const { return error == OpenError::None; }
};

class SerialPort {
public:
    using Receiver = std::function<void(const std::uint8_t* data, std::size_t length)>;
    // How many of the bytes gathered so far complete the answer under way; 0 when that
    // cannot be known from them.
    using AnswerLength = std::function<std::size_t(std::span<const std::uint8_t> pending)>;
    virtual ~SerialPort() = default;
    // Opens name with settings (closing what was open). While open, chunks received are
    // handed to the receiver when the event loop pumps.
    virtual OpenResult open(const std::string& name, const LineSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool is_open() const = 0;
    // Hands a copy of the bytes to the writer and returns at once; false when the port is
    // closed, length is 0 or the port refused them.
    virtual bool WriteCommData(const std::uint8_t* data, std::size_t length) = 0;
    virtual void set_receiver(Receiver receiver) = 0;
    // A port that gathers bytes into chunks hands a whole answer over as soon as it is
    // complete by this rule, instead of after the quiet interval; others may ignore it.
    virtual void set_answer_length(AnswerLength /*rule*/) {}
};

// The far end of an in-process port: a simulated cartridge or a scripted test peer.
class SerialPeer {
public:
    virtual ~SerialPeer() = default;
    // The host opened (or reopened) the port with these settings.
    virtual void line_settings(const LineSettings& settings) = 0;
    // Bytes the host wrote, at virtual time now_ms.
    virtual void receive(const std::uint8_t* data, std::size_t length, std::uint64_t now_ms) = 0;
    // When the next bytes for the host are due; UINT64_MAX when nothing is pending.
    virtual std::uint64_t next_output_ms() const = 0;
    // The bytes due by now_ms, in order (may be empty).
    virtual std::vector<std::uint8_t> take_output(std::uint64_t now_ms) = 0;
    // False once unplugged: the port cannot be opened and nothing more arrives.
    virtual bool connected() const { return true; }
};

}  // namespace kadexa
