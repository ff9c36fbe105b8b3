// Generations III to VI: a sector (a unit on VI) read as its header command and 4096-byte
// pulls, each block landing at its place in the sector, tried again as the owner allows; and
// a block sent as its 16 packets.
#include "core/app/fault_codes.h"
#include "core/device/sector_frames.h"
#include "core/device/sector_io.h"
#include "core/link/link.h"
#include "core/link/protocol_constants.h"

namespace kadexa::device {

namespace {

std::optional<Block> bulk_read(link::Link& l, const Block& header, const Block& pull,
                               link::Wait wait) {
    using namespace protocol;
    for (unsigned attempt = 0; attempt <= l.retries(); ++attempt) {
        l.drop_bulk();
        l.expect_packet();
        if (!l.send_raw(header, wait)) {
            l.drop_bulk();
            return std::nullopt;  // an unanswered header ends the read at once
        }
        l.expect_bulk(0);
        while (l.bulk().size() < kSectorSize) {
            const std::size_t before = l.bulk().size();
            l.expect_more_bulk(kPacketSize);
            // A block that comes short or long ends the attempt: the next block would land
            // at the wrong place in the sector.
            if (!l.send_raw(pull, wait) || l.bulk().size() != before + kPacketSize) break;
        }
        l.packet_mode();
        if (l.bulk().size() == kSectorSize) return l.bulk();
    }
    l.report(fault::kReadIncomplete);
    l.drop_bulk();
    return std::nullopt;
}

constexpr link::Wait kStandard{protocol::kStandardTotalMs, protocol::kStandardTryMs};
constexpr link::Wait kMapped{protocol::kMappedTotalMs, protocol::kMappedTryMs};

}  // namespace

std::optional<Block> gen3_read(link::Link& link, std::uint16_t sector) {
    using namespace protocol;
    return bulk_read(link, sector::header7(sector == 1 ? kReadSystem : kReadSector, sector),
                     {kPull}, kStandard);
}

std::optional<Block> gen45_read(link::Link& link, std::uint16_t physical, Kind kind) {
    using namespace protocol;
    // The catalogue sector is read under its logical number 1, wherever it lies.
    const Block header = kind == Kind::System ? sector::header9(kReadSystem, physical, 1)
                                              : sector::header7(kReadSector, physical);
    return bulk_read(link, header, {kPull}, kMapped);
}

std::optional<Block> gen6_read(link::Link& link, std::uint32_t unit, Kind kind) {
    using namespace protocol;
    const Block header = kind == Kind::System ? sector::system_unit_header(unit)
                                              : sector::unit_header(kReadSector, unit);
    return bulk_read(link, header, {0x02, kPull, 0x00}, kMapped);
}

std::optional<std::uint32_t> send_block(link::Link& link, std::span<const std::uint8_t> block,
                                        link::Wait wait) {
    using namespace protocol;
    for (std::uint32_t k = 0; k < kPacketsPerSector; ++k) {
        const std::uint32_t at = k * kPacketSize;
        if (at + kPacketSize > block.size() || !link.send_raw(block.subspan(at, kPacketSize), wait))
            return at;
    }
    return std::nullopt;
}

}  // namespace kadexa::device
