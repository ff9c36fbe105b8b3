// device::SectorIO: reading whole sectors (units on generation VI) of the
// connected card over the link, blocks in and out; device::Geometry, the card's shape.
// Example: SectorIO io(f.link(), geometry_of(f)); if (auto b = io.read(5)) use(*b);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/device/generation.h"

namespace kadexa {

struct DeviceState;

namespace link {
class Link;
struct Wait;
}  // namespace link

namespace device {

using Block = std::vector<std::uint8_t>;  // one sector: 65536 bytes

// The shape of the connected card, as identification found it.
struct Geometry {
    Generation generation = Generation::KDX1;
    std::uint32_t sector_count = 0;  // the sectors reads may address (I-III)
};

Geometry geometry_of(const DeviceState& device);

// What a block is to the card: plain data, or its system sector (III: sector 1; IV-V: the
// catalogue sector written under its logical number 1; VI: the system space).
enum class Kind : std::uint8_t { Data, System };

class SectorIO {
public:
    SectorIO(link::Link& link, Geometry geometry) : link_(link), geometry_(geometry) {}

    // The whole sector at its place on the card (physical on IV-V), or nothing when the
    // generation cannot address it or the card did not give it whole; the fault is reported.
    std::optional<Block> read(std::uint32_t sector, Kind kind = Kind::Data);

private:
    link::Link& link_;
    Geometry geometry_;
};

// The per-generation sector commands SectorIO dispatches to.
// Generations I-II: selects sector (generation I also its second chip half).
bool gen12_select(link::Link& link, const Geometry& g, std::uint8_t sector);
std::optional<Block> gen12_read(link::Link& link, const Geometry& g, std::uint8_t sector);
// Generations III-VI: header, then 4096-byte pulls until the sector is whole.
std::optional<Block> gen3_read(link::Link& link, std::uint16_t sector);
std::optional<Block> gen45_read(link::Link& link, std::uint16_t physical, Kind kind);
std::optional<Block> gen6_read(link::Link& link, std::uint32_t unit, Kind kind);
// Generations III-VI: the 16 packets of a block after its program header, each answered;
// the byte offset of the packet that was not, or nothing when all were.
std::optional<std::uint32_t> send_block(link::Link& link, std::span<const std::uint8_t> block,
                                        link::Wait wait);

}  // namespace device
}  // namespace kadexa
