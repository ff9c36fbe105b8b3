// Generations I and II: the framed sector select, then 64 KB read raw and proven by the
// card's (sum, xor) answer.
#include <array>

#include "core/app/check_values.h"
#include "core/app/event_loop.h"
#include "core/app/fault_codes.h"
#include "core/device/identification.h"
#include "core/device/sector_io.h"
#include "core/link/link.h"
#include "core/link/protocol_constants.h"

namespace kadexa::device {

namespace {

constexpr link::Wait kCommand{protocol::kStandardTotalMs, protocol::kStandardTryMs};

bool send(link::Link& l, std::initializer_list<std::uint8_t> packet) {
    const std::vector<std::uint8_t> bytes(packet);
    return l.send_package(bytes, kCommand);
}

}  // namespace

bool gen12_select(link::Link& link, const Geometry& g, std::uint8_t sector) {
    using namespace protocol;
    if (!send(link, {0x82, kSelectSector, sector})) return false;
    if (g.generation != Generation::KDX1) return true;
    return send(link, {0x82, kSelectSecond, 0x00});
}

std::optional<Block> gen12_read(link::Link& link, const Geometry& g, std::uint8_t sector) {
    using namespace protocol;
    const std::uint8_t zero = 0x00;
    std::string_view code = fault::kReadNoData;
    CheckPair mine;
    std::uint8_t card_sum = 0, card_xor = 0;
    for (unsigned attempt = 0; attempt <= link.retries(); ++attempt) {
        // A select or read command left unanswered means no data will follow this attempt.
        if (!gen12_select(link, g, sector) || !send(link, {0x83, kRead64K, 0xFF, 0xFF})) {
            code = fault::kReadNoData;
            continue;
        }
        link.expect_bulk(kSectorSize);
        link.write({&zero, 1});
        link.wait_for_reply(link.now_ms() + kSector64KMs);
        link.packet_mode();
        if (link.bulk().size() != kSectorSize) {
            code = fault::kReadNoData;
            link.write({&zero, 1});
            continue;
        }
        mine = check_pair(link.bulk());
        link.expect_packet();
        link.write({&zero, 1});
        if (!link.wait_for_reply(link.now_ms() + kPresenceTryMs)) {
            code = fault::kReadIncomplete;
            continue;
        }
        const std::span<const std::uint8_t> rx = link.rx();
        if (rx[1] == kDataAnswer && rx[2] == mine.sum && rx[3] == mine.xr) return link.bulk();
        code = fault::kReadChecksum;
        card_sum = rx[2];
        card_xor = rx[3];
    }
    link.report(code);
    if (code == fault::kReadChecksum) {
        link.note("Error sector No. : " + hex_bytes_text(std::array{sector}));
        link.note("CheckSum (File Manager): " + hex_bytes_text(std::array{mine.sum, mine.xr}));
        link.note("CheckSum (Cartridge)   : " + hex_bytes_text(std::array{card_sum, card_xor}));
    }
    link.drop_bulk();
    return std::nullopt;
}

}  // namespace kadexa::device
