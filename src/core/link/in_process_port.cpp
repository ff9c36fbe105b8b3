// The in-process serial port: writes go straight to the peer, its output is due by the clock.
#include "core/link/in_process_port.h"

namespace kadexa {

// Connects a port to a peer object in the same process, found on the bus by name. Writes reach the
// peer at once with the loop's current time; its output waits until the event loop, having asked
// due_ms, calls dispatch, which passes it to the receiver.
SerialPeer* InProcessBus::find(const std::string& name) const {
    const auto it = peers_.find(name);
    return it == peers_.end() ? nullptr : it->second;
}

std::vector<std::string> InProcessBus::names() const {
    std::vector<std::string> out;
    for (const auto& [name, peer] : peers_) out.push_back(name);
    return out;
}

InProcessPort::InProcessPort(EventLoop& loop, InProcessBus& bus) : loop_(loop), bus_(bus) {
    // The loop is given this object's address, so it must outlive the port, whose destructor takes
    // the address back out.
    loop_.add_source(this);
}

InProcessPort::~InProcessPort() {
    loop_.remove_source(this);
}

OpenResult InProcessPort::open(const std::string& name, const LineSettings& settings) {
    // Closing first means that a failed open leaves the port closed, not on its former peer.
    close();
    SerialPeer* peer = bus_.find(name);
    if (peer == nullptr) return {OpenError::NotFound, "open: no such port " + name};
    if (!peer->connected()) return {OpenError::NotFound, "open: " + name + " is unplugged"};
    peer->line_settings(settings);
    peer_ = peer;
    name_ = name;
    settings_ = settings;
    return {};
}

void InProcessPort::close() {
    peer_ = nullptr;
    name_.clear();
}

bool InProcessPort::WriteCommData(const std::uint8_t* data, std::size_t length) {
    if (peer_ == nullptr || data == nullptr || length == 0 || !peer_->connected()) return false;
    peer_->receive(data, length, loop_.now_ms());
    return true;
}

std::uint64_t InProcessPort::due_ms() const {
    if (peer_ == nullptr || !peer_->connected()) return kNever;
    return peer_->next_output_ms();
}

void InProcessPort::dispatch() {
    if (peer_ == nullptr || !peer_->connected()) return;
    const std::vector<std::uint8_t> chunk = peer_->take_output(loop_.now_ms());
    // Output taken while no receiver is set is dropped.
    if (!chunk.empty() && receiver_) receiver_(chunk.data(), chunk.size());
}

}  // namespace kadexa
