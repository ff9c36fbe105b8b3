// SimPeer: the cartridge simulator as the far end of an in-process port, on the test's
// virtual clock. Keeps the simulator's log lines for assertions.
//
// Example: SimPeer card(config); bus.attach("COM3", &card); ... card.cartridge().flash()
#pragma once

#include <string>
#include <vector>

#include "core/link/serial_port.h"
#include "sim/cartridge.h"

namespace kadexa::test {

class SimPeer final : public SerialPeer {
public:
    explicit SimPeer(const sim::Config& config);

    void line_settings(const LineSettings& settings) override;
    void receive(const std::uint8_t* data, std::size_t length, std::uint64_t now_ms) override;
    std::uint64_t next_output_ms() const override { return card_.next_output_ms(); }
    std::vector<std::uint8_t> take_output(std::uint64_t now_ms) override {
        return card_.take_output(now_ms);
    }
    bool connected() const override { return card_.connected(); }

    sim::Cartridge& cartridge() { return card_; }
    const std::vector<std::string>& log() const { return log_; }
    // True when some log line contains text.
    bool logged(const std::string& text) const;

private:
    sim::Cartridge card_;
    std::vector<std::string> log_;
};

// The card's view of the host's settings: everything an in-process port knows.
sim::LineConfig to_line(const LineSettings& settings);

}  // namespace kadexa::test
