/*
 * Brings a byte vector to whole sectors and derives the facts kept about it. The check value is
 * computed before the padding, the sector summaries after it, so the summaries count the 0xFF
 * fill.
 */
#include "core/files/plain_image.h"

#include <algorithm>

#include "core/app/check_values.h"
#include "core/files/sector.h"

namespace kadexa::files {

std::vector<SectorSummary> summarize_sectors(std::span<const std::uint8_t> image) {
    // The division drops a partial last sector: 70,000 bytes give one summary.
    std::vector<SectorSummary> out(image.size() / kSectorSize);
    for (std::size_t k = 0; k < out.size(); ++k) {
        const auto sector = image.subspan(k * kSectorSize, kSectorSize);
        const CheckPair pair = check_pair(sector);
        out[k].has_data = std::any_of(sector.begin(), sector.end(),
                                      [](std::uint8_t b) { return b != kBlankByte; });
        out[k].sum = pair.sum;
        out[k].xr = pair.xr;
    }
    return out;
}

PlainImage pad_binary(std::vector<std::uint8_t> file) {
    PlainImage p;
    p.check_value = image_check_value(file);
    // 65,537 bytes need 2 sectors; an empty file needs 0.
    p.sector_count = static_cast<std::uint32_t>(sectors_for(file.size()));
    file.resize(std::size_t{p.sector_count} * kSectorSize, kBlankByte);
    p.image = std::move(file);
    p.sectors = summarize_sectors(p.image);
    return p;
}

}  // namespace kadexa::files
