// InProcessPort: a SerialPort whose far end is a SerialPeer object in this process (the
// cartridge simulator or a scripted peer), on whatever clock the loop runs — virtual in tests.
//
// Example: InProcessBus bus; bus.attach("COM3", &peer); InProcessPort port(loop, bus);
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/app/event_loop.h"
#include "core/link/serial_port.h"

namespace kadexa {

// The ports a test offers, by name; the peers stay owned by the test.
class InProcessBus {
public:
    void attach(const std::string& name, SerialPeer* peer) { peers_[name] = peer; }
    void detach(const std::string& name) { peers_.erase(name); }
    SerialPeer* find(const std::string& name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, SerialPeer*> peers_;
};

// Bytes written reach the peer at once; the peer's output becomes one chunk for the receiver
// when the loop's clock reaches the peer's next output time.
class InProcessPort final : public SerialPort, public EventSource {
public:
    InProcessPort(EventLoop& loop, InProcessBus& bus);
    ~InProcessPort() override;
    InProcessPort(const InProcessPort&) = delete;
    InProcessPort& operator=(const InProcessPort&) = delete;

    // NotFound for a name not on the bus or a peer that is unplugged.
    [[nodiscard]] OpenResult open(const std::string& name, const LineSettings& settings) override;
    void close() override;
    // A peer that unplugged leaves the port as good as closed, as a hung-up terminal does.
    bool is_open() const override { return peer_ != nullptr && peer_->connected(); }
    bool WriteCommData(const std::uint8_t* data, std::size_t length) override;
    void set_receiver(Receiver receiver) override { receiver_ = std::move(receiver); }

    std::uint64_t due_ms() const override;
    void dispatch() override;

    const std::string& name() const { return name_; }
    const LineSettings& settings() const { return settings_; }

private:
    EventLoop& loop_;
    InProcessBus& bus_;
    SerialPeer* peer_ = nullptr;
    std::string name_;
    LineSettings settings_;
    Receiver receiver_;
};

}  // namespace kadexa
