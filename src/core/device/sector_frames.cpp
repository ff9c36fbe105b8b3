// Sector command bytes and block selection.
#include "core/device/sector_frames.h"

#include <algorithm>

#include "core/link/protocol_constants.h"

namespace kadexa::sector {

namespace {

// Builds the byte strings and data blocks that the device code sends, working only from the
// arguments and leaving the sending to its callers. Numbers wider than a byte go out high byte
// first, so put_be32 steps its shift from 24 down to 0 and appends one byte each time.
void put_be32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

Bytes header7(std::uint8_t cmd, std::uint16_t sector) {
    return {cmd,
            static_cast<std::uint8_t>(sector >> 8),
            static_cast<std::uint8_t>(sector),
            0,
            0,
            0,
            static_cast<std::uint8_t>(protocol::kPacketsPerSector)};
}

Bytes header9(std::uint8_t cmd, std::uint16_t physical, std::uint16_t logical) {
    // The first seven bytes keep header7's layout, so physical 0x0102 with logical 1 ends up as
    // those seven followed by 0x00, 0x01.
    Bytes b = header7(cmd, physical);
    b.push_back(static_cast<std::uint8_t>(logical >> 8));
    b.push_back(static_cast<std::uint8_t>(logical));
    return b;
}

Bytes unit_header(std::uint8_t cmd, std::uint32_t unit) {
    Bytes b{0x09, cmd};
    put_be32(b, unit);
    put_be32(b, protocol::kPacketsPerSector);
    return b;
}

Bytes system_unit_header(std::uint32_t unit) {
    Bytes b{0x0D, protocol::kReadSystem};
    put_be32(b, unit);
    put_be32(b, protocol::kPacketsPerSector);
    put_be32(b, 1);
    return b;
}

Bytes block_at(const std::vector<std::uint8_t>& image, std::uint64_t offset) {
    Bytes block(protocol::kSectorSize, 0xFF);
    // The test must come before the subtraction below, which is unsigned and would wrap for an
    // offset past the end. With an image of 0x18000 bytes, offset 0x10000 copies 0x8000 bytes and
    // leaves the other 0x8000 at 0xFF.
    if (offset < image.size()) {
        const std::uint64_t n =
            std::min<std::uint64_t>(protocol::kSectorSize, image.size() - offset);
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), n, block.begin());
    }
    return block;
}

std::vector<std::pair<std::uint8_t, std::uint8_t>> gen2_unlock(std::uint8_t value) {
    return {{0x01, value}, {0x03, 0xAA}, {0x02, 0xAA}, {0x04, 0xAA}, {0x03, 0x55}, {0x02, 0x55},
            {0x04, 0x55},  {0x03, 0xAA}, {0x02, 0xAA}, {0x04, 0x80}, {0x03, 0xAA}, {0x02, 0xAA},
            {0x04, 0xAA},  {0x03, 0x55}, {0x02, 0x55}, {0x04, 0x55}};
}

}  // namespace kadexa::sector
