// SectorIO: the read of one sector, by the generation of the card and within what it
// addresses; and the geometry a card's identification left.
#include "core/device/sector_io.h"

#include "core/device/device_state.h"

namespace kadexa::device {

Geometry geometry_of(const DeviceState& device) {
    return {.generation = device.Device_Generation, .sector_count = device.Device_SectorCount};
}

std::optional<Block> SectorIO::read(std::uint32_t sector, Kind kind) {
    switch (geometry_.generation) {
        // Logical and physical numbers are the same on I-III: the card's size bounds both, or
        // a card could wrap a number past its end onto another sector.
        case Generation::KDX1:
        case Generation::KDX2:
            if (sector > 0xFF || sector >= geometry_.sector_count) break;
            return gen12_read(link_, geometry_, static_cast<std::uint8_t>(sector));
        case Generation::KDX3:
            if (sector > 0xFFFF || sector >= geometry_.sector_count) break;
            return gen3_read(link_, static_cast<std::uint16_t>(sector));
        case Generation::KDX4:
        case Generation::KDX5:
            if (sector > 0xFFFF) break;
            return gen45_read(link_, static_cast<std::uint16_t>(sector), kind);
        case Generation::KDX6:
            return gen6_read(link_, sector, kind);
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace kadexa::device
