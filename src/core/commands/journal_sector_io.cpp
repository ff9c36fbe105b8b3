// Putting saved sectors back: I and II erase and program one sector from a staged image; III
// erases the pair (carrying over a partner not written too) and writes each sector; IV and V
// program the physical sector as a table half is programmed, past the map.
#include "core/commands/journal_sector_io.h"

#include <algorithm>
#include <utility>

#include "core/app/check_values.h"
#include "core/device/proven_read.h"
#include "core/device/sector_frames.h"
#include "core/device/sector_helpers.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa::commands {

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kSector = protocol::kSectorSize;

// The window's staging fields a put-back borrows, given back as they were.
class Staging {
public:
    explicit Staging(TForm_MAIN& f)
        : f_(f),
          card_image_(std::move(f.Card_Image)),
          sector_table_(std::move(f.Sector_Table)),
          mapping_image_(f.Mapping_Image),
          source_is_card_(f.Source_Is_Card),
          map_b_(f.MapSector_B) {}
    ~Staging() {
        f_.Card_Image = std::move(card_image_);
        f_.Sector_Table = std::move(sector_table_);
        f_.Mapping_Image = std::move(mapping_image_);
        f_.Source_Is_Card = source_is_card_;
        f_.MapSector_B = map_b_;
        take_written_back(f_);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

private:
    TForm_MAIN& f_;
    Stream card_image_;
    std::vector<SectorRecord> sector_table_;
    Stream mapping_image_;
    bool source_is_card_;
    std::uint16_t map_b_;
};

void mark(TForm_MAIN& f, std::uint32_t s, const Bytes& bytes) {
    if (f.Sector_Table.size() <= s) f.Sector_Table.resize(s + 1);
    const CheckPair sums = check_pair(bytes);
    f.Sector_Table[s] = {1, 1, sums.sum, sums.xr, 0};
}

bool write_framed(TForm_MAIN& f, const SectorWrite& w) {
    f.Card_Image.assign((std::size_t{w.sector} + 1) * kSector, 0xFF);
    std::copy(w.bytes.begin(), w.bytes.end(),
              f.Card_Image.begin() + static_cast<std::ptrdiff_t>(w.sector * kSector));
    f.Source_Is_Card = true;
    mark(f, w.sector, w.bytes);
    return f.Function_ProgramSector(w.sector, false, false);
}

// The writes of one erase pair: the pair erased once, then each written from its bytes.
bool write_pair(TForm_MAIN& f, std::span<const SectorWrite> pair) {
    for (const SectorWrite& w : pair) mark(f, w.sector, w.bytes);
    if (!Erase_Before_Program(f, pair.front().sector)) return false;
    for (const SectorWrite& w : pair)
        if (!f.WriteBack_Sector(static_cast<std::uint16_t>(w.sector), w.bytes, 0)) return false;
    return true;
}

bool write_mapped(TForm_MAIN& f, const SectorWrite& w) {
    if (w.sector > 0xFFFF) return false;
    f.Mapping_Image.assign(kSector, 0xFF);
    f.Mapping_Image.insert(f.Mapping_Image.end(), w.bytes.begin(), w.bytes.end());
    f.MapSector_B = static_cast<std::uint16_t>(w.sector);
    return f.Function_ProgramSector(w.sector, true, false);
}

bool write_all(TForm_MAIN& f, std::span<const SectorWrite> writes) {
    switch (f.Device_Generation) {
        case Generation::KDX1:
        case Generation::KDX2:
            return std::all_of(writes.begin(), writes.end(),
                               [&](const SectorWrite& w) { return write_framed(f, w); });
        case Generation::KDX3:
            for (std::size_t i = 0; i < writes.size();) {
                std::size_t j = i + 1;
                while (j < writes.size() && (writes[j].sector & ~1u) == (writes[i].sector & ~1u))
                    ++j;
                if (writes[i].sector > 0xFFFF || !write_pair(f, writes.subspan(i, j - i)))
                    return false;
                i = j;
            }
            return true;
        case Generation::KDX4:
        case Generation::KDX5:
            return std::all_of(writes.begin(), writes.end(),
                               [&](const SectorWrite& w) { return write_mapped(f, w); });
        default:
            return false;
    }
}

}  // namespace

std::optional<Bytes> read_saved_sector(TForm_MAIN& f, std::uint32_t sector) {
    if (!device::read_sector_proven(f, sector, true)) return std::nullopt;
    return f.Bulk_Stream;
}

bool write_saved_sectors(TForm_MAIN& f, std::span<const SectorWrite> writes) {
    {
        const Staging staging(f);
        if (!write_all(f, writes)) return false;
    }
    for (const SectorWrite& w : writes) {
        const std::optional<Bytes> back = read_saved_sector(f, w.sector);
        if (!back || *back != w.bytes) return false;
    }
    return true;
}

}  // namespace kadexa::commands
