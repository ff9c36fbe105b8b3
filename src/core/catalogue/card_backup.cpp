// Function_BACKUP: the card's current content read back into a full card image, every sector
// the catalogue as read uses, each once and proven, for a compaction programs it again.
#include <algorithm>
#include <vector>

#include "core/catalogue/card_read_guard.h"
#include "core/device/proven_read.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

Stream TForm_MAIN::Function_BACKUP() {
    using protocol::kSectorSize;
    const CatalogueState& cat = *this;
    const catalogue::CardReadGuard guard(*this);
    Stream image(std::size_t{Device_SectorCount} * kSectorSize, 0xFF);
    std::vector<bool> read(Device_SectorCount, false);
    const auto count = static_cast<std::size_t>(std::max(cat.FatHeader_CARD.EntryCount, 0));
    ProgressBar& bar = Form_Wait.ProgressBar_Wait;
    for (std::size_t d = 1; d <= count; ++d) {
        const KDX_FatData& e = cat.FatData_CARD[d];
        if (e.Kind == 0) continue;
        const std::uint64_t end =
            std::min<std::uint64_t>(std::uint64_t{e.Start} + e.Sectors, Device_SectorCount);
        for (std::uint64_t i = e.Start; i < end; ++i) {
            if (read[i]) continue;
            if (!device::read_sector_proven(*this, static_cast<std::uint32_t>(i), false)) return {};
            std::copy(Bulk_Stream.begin(), Bulk_Stream.end(),
                      image.begin() + static_cast<std::ptrdiff_t>(i * kSectorSize));
            read[i] = true;
        }
        bar.position = static_cast<int>(d * static_cast<std::size_t>(bar.max) / count);
    }
    return image;
}

}  // namespace kadexa
