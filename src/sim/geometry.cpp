/*
 * Derives a card's shape from its generation and type, and answers questions about sectors from
 * that shape. geometry_for starts from the defaults in Geometry and overrides fields per
 * generation; is_boot_sector and chip_of then depend on the fields it filled.
 */
#include "sim/geometry.h"

namespace kadexa::sim {

std::uint8_t default_type(int generation) {
    switch (generation) {
        case 2:
            return 0x80;
        case 3:
            return 0x82;
        case 4:
            return 0x89;
        case 5:
            return 0x8C;
        case 6:
            return 0x8D;
        default:
            return 0x00;
    }
}

namespace {

std::uint64_t gen3_sectors(std::uint8_t type) {
    switch (type) {
        case 0x82:
            return 1024;
        case 0x83:
            return 512;
        case 0x85:
            return 2048;
        default:
            return 256;  // 0x84, and an unconfigured card is taken as one
    }
}

}  // namespace

Geometry geometry_for(const Config& config) {
    Geometry g;
    g.generation = config.generation;
    g.has_type = config.generation != 1;
    g.type = config.type.value_or(default_type(config.generation));
    switch (config.generation) {
        case 1:
            g.sectors = 128;
            g.chips = 2;
            g.sectors_per_chip = 64;
            break;
        case 2:
            g.boot_blocks = true;
            if (g.type == 0x81) {
                g.sectors = 256;
                g.chips = 2;
            } else {
                g.sectors = 128;
            }
            g.sectors_per_chip = 128;
            break;
        case 3:
            g.sectors = gen3_sectors(g.type);
            // One chip holds the whole card, as chips keeps its default of 1.
            g.sectors_per_chip = static_cast<std::uint32_t>(g.sectors);
            break;
        case 4:
            g.nor = false;
            g.sectors = g.type == 0x89 ? 16384 : 65536;
            break;
        case 5:
            g.nor = false;
            g.sectors = config.units.value_or(kDefaultGen5Units);
            g.size_extension = static_cast<std::uint32_t>(g.sectors);
            break;
        // Any generation number outside 1 to 5 is shaped like generation VI.
        default:
            g.nor = false;
            g.sectors = config.units.value_or(kDefaultGen6Units);
            g.size_extension = static_cast<std::uint32_t>(g.sectors);
            g.system_units = kSystemUnits;
            break;
    }
    return g;
}

// With 256 sectors these are 0, 127, 128 and 255: the test repeats every 128 sectors.
bool is_boot_sector(const Geometry& geometry, std::uint32_t sector) {
    const std::uint32_t low = sector & 0x7F;
    return geometry.boot_blocks && (low == 0 || low == 0x7F);
}

// Sector 200 at 128 per chip gives chip 1; a sector past the end counts to the last chip.
int chip_of(const Geometry& geometry, std::uint32_t sector) {
    const int chip = static_cast<int>(sector / geometry.sectors_per_chip);
    return chip < geometry.chips ? chip : geometry.chips - 1;
}

const char* generation_name(int generation) {
    static const char* const names[] = {"?", "I", "II", "III", "IV", "V", "VI"};
    return generation >= 1 && generation <= 6 ? names[generation] : names[0];
}

}  // namespace kadexa::sim
