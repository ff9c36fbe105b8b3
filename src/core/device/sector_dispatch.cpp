// Reading and programming one sector: the dispatch on the generation and the small sending
// helpers every sector routine shares.
#include <algorithm>

#include "core/device/sector_frames.h"
#include "core/device/sector_helpers.h"
#include "core/link/link.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

const char* const kUnexpected = "非預期錯誤in TForm_MAIN.Function_ReadSector()";

}  // namespace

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
    return sector < f.Sector_Table.size() ? f.Sector_Table[sector] : SectorRecord{};
}

sector::Bytes Sector_Source_Block(const TForm_MAIN& f, std::uint32_t sector, bool from_card) {
    using protocol::kSectorSize;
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

bool TForm_MAIN::Function_ReadSector(std::uint32_t sector, bool raw) {
    const std::uint64_t start = loop.now_ms();
    switch (Device_Generation) {
        case Generation::KDX1:
        case Generation::KDX2:
        case Generation::KDX3:
        case Generation::KDX6: {
            // Raw is generation VI's system space; the others read every sector alike.
            device::SectorIO io(link(), device::geometry_of(*this));
            return Took_Block(
                *this, io.read(sector, raw ? device::Kind::System : device::Kind::Data), start);
        }
        case Generation::KDX4:
        case Generation::KDX5:
            // A logical number goes through the mapping table first.
            if (sector > 0xFFFF) break;
            return KDX4_Function_ReadSector(static_cast<std::uint16_t>(sector), raw);
        default:
            dialogs.message_box(BoxKind::Information, "Kadexa", kUnexpected, BoxButtons::Ok);
            break;
    }
    // A sector number the generation cannot address reads nothing, rather than another sector.
    link().drop_bulk();
    return false;
}

bool TForm_MAIN::Function_ProgramSector(std::uint32_t sector, bool mapping_write,
                                        bool system_sector) {
    switch (Device_Generation) {
        case Generation::KDX1:
        case Generation::KDX2:
            return sector <= 0xFF && sector < Device_SectorCount &&
                   KDX1_2_Function_ProgramSector(static_cast<std::uint8_t>(sector));
        case Generation::KDX3:
            return sector <= 0xFFFF && sector < Device_SectorCount &&
                   KDX3_Function_ProgramSector(static_cast<std::uint16_t>(sector));
        case Generation::KDX4:
        case Generation::KDX5: {
            if (sector > 0xFFFF) return false;
            const auto s = static_cast<std::uint16_t>(sector);
            const bool real =
                CheckBox_write_to_here.checked && s != MapSector_A && s != MapSector_B;
            const bool ok = real ? KDX4_Function_ProgramSector_for_real_address(s, system_sector)
                                 : KDX4_Function_ProgramSector(s, mapping_write, system_sector);
            if (ok) return true;
            if (Device_Port_Lost()) return false;  // a pulled card gets no second try
            if (Edition != kEditionCustomer)
                dialogs.message_box(BoxKind::Information, "Kadexa",
                                    "四代卡匣紅色警戒，寫入磁區失敗，再寫一次", BoxButtons::Ok);
            Pause_Link(protocol::kGen45PacketPauseMs);
            // The second try keeps the address mode: a typed address never goes through the map.
            const bool again = real ? KDX4_Function_ProgramSector_for_real_address(s, system_sector)
                                    : KDX4_Function_ProgramSector(s, mapping_write, system_sector);
            if (!again && Edition != kEditionCustomer)
                dialogs.message_box(BoxKind::Information, "Kadexa",
                                    "四代卡匣紅色警戒，寫入磁區失敗，第二次失敗", BoxButtons::Ok);
            return again;
        }
        default:
            dialogs.message_box(BoxKind::Information, "Kadexa", kUnexpected, BoxButtons::Ok);
            return false;
    }
}

}  // namespace kadexa
