/*
 * Wraps a seeded Mersenne Twister in a callable; a copy continues independently from the copied
 * state.
 */
#include "core/files/key_random.h"

#include <random>

namespace kadexa::files {

RandomSource make_random_source() {
    return [engine = std::mt19937(std::random_device{}())]() mutable {
        return static_cast<std::uint32_t>(engine());
    };
}

}  // namespace kadexa::files
