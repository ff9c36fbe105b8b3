// One generation's command set as the card's firmware runs it, behind the line check and
// the identification that the cartridge itself handles.
#pragma once

#include <cstdint>
#include <span>

#include "sim/sim_types.h"

namespace kadexa::sim {

class Firmware {
public:
    virtual ~Firmware() = default;
    // Host bytes received at the generation's line settings, all on the card by `at`
    // (calls come with non-decreasing times).
    virtual void feed(std::span<const std::uint8_t> bytes, Micros at) = 0;
    // Identification: the protocol's power-on state (the flash keeps erasing if it was).
    virtual void reset() = 0;
    // The host reopened its port: input gathered so far is dropped.
    virtual void reopened() = 0;
    virtual bool command_mode() const { return false; }
};

}  // namespace kadexa::sim
