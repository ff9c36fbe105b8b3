// HexToBin_Conv and Bin_Conv on the main window: plain card images with their sector count,
// check value and sector-table entries.
#include <algorithm>
#include <string_view>

#include "core/app/hex_text.h"
#include "core/files/load_reports.h"
#include "core/files/plain_image.h"
#include "core/files/sector.h"
#include "core/files/srecord.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// Data flag, rewrite flag, sum and XOR of each image sector; the source is left alone.
void fill_sector_table(std::vector<SectorRecord>& table,
                       const std::vector<files::SectorSummary>& sectors) {
    if (table.size() < sectors.size()) table.resize(sectors.size());
    for (std::size_t k = 0; k < sectors.size(); ++k) {
        table[k].Data = sectors[k].has_data ? 1 : 0;
        table[k].Rewrite = 1;
        table[k].Sum = sectors[k].sum;
        table[k].Xor = sectors[k].xr;
    }
}

}  // namespace

Stream TForm_MAIN::HexToBin_Conv(const Stream& file) {
    StaticText_Status2.caption.clear();
    files::SrecOptions options;
    // Records beyond the card (at least 2,048 sectors) could never be programmed; skipping them
    // keeps one line far out from growing the image to gigabytes.
    options.max_sectors =
        std::min(std::max(Device_SectorCount, files::kLoadMinSectors), files::kSrecMaxSectors);
    options.progress = [this](std::size_t line, std::size_t lines) {
        ProgressBar1.position =
            static_cast<int>(static_cast<long double>(line) * ProgressBar1.max / lines);
    };
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    auto r = files::read_srecord(text, options);
    if (!r.ok()) {
        files::report_reader_fault(*this, r.fault());
        return {};
    }
    Image_Sector_Count = static_cast<std::uint16_t>(r->sector_count);
    StaticText_Checksum.caption = files::hex_text(r->check_value, 4);
    fill_sector_table(Sector_Table, r->sectors);
    return std::move(r->image);
}

void TForm_MAIN::Bin_Conv(Stream& image) {
    StaticText_Status2.caption.clear();
    files::PlainImage p = files::pad_binary(std::move(image));
    Image_Sector_Count = static_cast<std::uint16_t>(p.sector_count);
    StaticText_Checksum.caption = files::hex_text(p.check_value, 4);
    fill_sector_table(Sector_Table, p.sectors);
    image = std::move(p.image);
}

}  // namespace kadexa
