/*
 * Tests the settings in a fixed order and returns the text for the first rule broken, or an empty
 * string when none is. The range check comes first, so the later tests can rely on a generation of
 * 1 to 6.
 */
#include "sim/config.h"

namespace kadexa::sim {

std::string check_config(const Config& config) {
    if (config.generation < 1 || config.generation > 6) return "the generation must be 1 to 6";
    if (config.generation == 1 && config.type)
        return "generation I answers without a type byte; leave out the type";
    if (config.units) {
        if (config.generation == 5 && (*config.units < 40 || *config.units > 0xFFFF))
            return "a generation V card has 40 to 65535 units";
        if (config.generation == 6 && *config.units < 64)
            return "a generation VI card has at least 64 units";
        if (config.generation < 5) return "the unit count applies to generations V and VI only";
    }
    if (config.link.chunk_bytes == 0) return "the link's packet size must be at least 1 byte";
    return {};
}

}  // namespace kadexa::sim
