// read_sector_proven: a sector read again until two reads agree, before it is written back.
#include "core/device/proven_read.h"

#include <algorithm>
#include <vector>

#include "core/link/link.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa::device {

namespace {

bool read_whole(TForm_MAIN& f, std::uint32_t sector, bool raw) {
    return f.Function_ReadSector(sector, raw) && f.Bulk_Stream.size() == protocol::kSectorSize;
}

}  // namespace

bool read_sector_proven(TForm_MAIN& f, std::uint32_t sector, bool raw) {
    if (is_framed(f.Device_Generation)) return read_whole(f, sector, raw);
    std::vector<Stream> earlier;
    for (int i = 0; i < kProvenReadLimit; ++i) {
        if (!read_whole(f, sector, raw)) continue;
        if (std::find(earlier.begin(), earlier.end(), f.Bulk_Stream) != earlier.end()) return true;
        earlier.push_back(f.Bulk_Stream);
    }
    f.link().drop_bulk();
    f.Unreliable_Sector = sector;
    const std::string text = unreliable_read_text(f);
    f.Memo1.add(text);
    f.StaticText_Status2.caption = text;
    return false;
}

std::string unreliable_read_text(const TForm_MAIN& f) {
    if (!f.Unreliable_Sector) return {};
    return "Sector " + std::to_string(*f.Unreliable_Sector) + " could not be read reliably (" +
           std::to_string(kProvenReadLimit) + " reads, no two alike); it was not erased or written";
}

void forget_unreliable_read(TForm_MAIN& f) {
    f.Unreliable_Sector.reset();
}

}  // namespace kadexa::device
