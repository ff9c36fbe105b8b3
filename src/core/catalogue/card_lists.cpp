// Whether the catalogue last read from the card lists an entry of a name.
#include "core/catalogue/fat_record.h"
#include "core/window/tform_main.h"

namespace kadexa {

bool TForm_MAIN::Card_Lists(const std::string& name) const {
    const auto n = static_cast<std::size_t>(std::max(FatHeader_CARD.EntryCount, 0));
    for (const KDX_FatData& e : FatData_CARD.first(n))
        if (e.Kind != 0 && catalogue::fat_text(e.Name) == name) return true;
    return false;
}

}  // namespace kadexa
