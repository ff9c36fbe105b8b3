// The small sending helpers every sector routine shares; the dispatch on the generation is
// the window's (window/sector_doors.cpp).
#include <algorithm>

#include "core/device/sector_frames.h"
#include "core/device/sector_helpers.h"
#include "core/link/link.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

bool Send_Framed(TForm_MAIN& f, std::initializer_list<std::uint8_t> packet, int mode, int total_ms,
                 int try_ms) {
    const std::vector<std::uint8_t> bytes(packet);
    return f.link().send_package(
        bytes, {total_ms, try_ms, mode == 1 ? link::Send::Once : link::Send::UntilAnswered});
}

bool Send_Raw(TForm_MAIN& f, const std::vector<std::uint8_t>& bytes, int total_ms, int try_ms) {
    // A command is at most a command buffer long.
    const std::size_t n = std::min<std::size_t>(bytes.size(), protocol::kBufferSize);
    return f.link().send_raw({bytes.data(), n}, {total_ms, try_ms});
}

bool Send_Data_Packet(TForm_MAIN& f, const std::uint8_t* data, int total_ms, int try_ms) {
    return f.link().send_raw({data, protocol::kPacketSize}, {total_ms, try_ms});
}

SectorRecord Sector_Record(const TForm_MAIN& f, std::uint32_t sector) {
    // A sector beyond the table yields a default record instead of an out-of-range read.
    return sector < f.Sector_Table.size() ? f.Sector_Table[sector] : SectorRecord{};
}

sector::Bytes Sector_Source_Block(const TForm_MAIN& f, std::uint32_t sector, bool from_card) {
    using protocol::kSectorSize;
    // The card image is indexed by the sector itself, the load image by the Source its record
    // names. Both offsets are computed in 64 bits so that a large sector number cannot wrap the
    // product.
    if (from_card) return sector::block_at(f.Card_Image, std::uint64_t{sector} * kSectorSize);
    return sector::block_at(f.Load_Image,
                            std::uint64_t{Sector_Record(f, sector).Source} * kSectorSize);
}

bool Took_Block(TForm_MAIN& f, const std::optional<device::Block>& block, std::uint64_t start) {
    if (!block) {
        f.link().drop_bulk();
        return false;
    }
    if (!is_framed(f.Device_Generation)) {
        f.Card_Speed.read_ms += f.loop.now_ms() - start;
        ++f.Card_Speed.sectors_read;
    }
    f.StaticText_Status2.caption.clear();
    return true;
}

}  // namespace kadexa
