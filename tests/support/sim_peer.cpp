/*
 * Connects a test's in-process port to the simulated card. Settings and bytes from the host are
 * handed to the card with the caller's clock value, and the card's log callback fills a list that
 * tests search by substring.
 */
#include "support/sim_peer.h"

namespace kadexa::test {

sim::LineConfig to_line(const LineSettings& settings) {
    sim::LineConfig line;
    line.baud = settings.baud;
    line.data_bits = settings.data_bits;
    line.stop_bits = settings.stop_bits;
    // Parity other than Mark reaches the card as None.
    line.parity = settings.parity == Parity::Mark ? sim::LineParity::Mark : sim::LineParity::None;
    return line;
}

SimPeer::SimPeer(const sim::Config& config) : card_(config) {
    // The callback keeps this object's address, so the peer has to stay where it was built while
    // the card logs.
    card_.set_log([this](const std::string& line) { log_.push_back(line); });
}

void SimPeer::line_settings(const LineSettings& settings) {
    card_.set_line(to_line(settings), true);
}

void SimPeer::receive(const std::uint8_t* data, std::size_t length, std::uint64_t now_ms) {
    card_.receive(std::span(data, length), now_ms);
}

bool SimPeer::logged(const std::string& text) const {
    for (const auto& line : log_)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace kadexa::test
