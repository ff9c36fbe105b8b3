// State of the BMW programming-data installer: whether this build is the factory variant.
#pragma once

#include <cstdint>

namespace kadexa {

struct BmwState {
    // 1 in the factory build: the factory panel is shown and installs every set in one run.
    std::uint8_t BMW_Factory_Mode = 0;
};

}  // namespace kadexa
