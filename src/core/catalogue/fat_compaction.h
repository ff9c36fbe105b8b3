// The first step of the FAT image build: the working catalogue without its free slots, at most
// 256 entries, each in the current layout with a UTF-8 description.
// Example: auto c = compact_catalogue(slots, "CP950"); if (c.dropped) log("kept 256");
// use(c.entries);
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/catalogue/fat_record.h"

namespace kadexa::catalogue {

struct CompactedCatalogue {
    std::vector<KDX_FatData> entries;  // entries[i - 1] becomes slot i
    std::size_t dropped = 0;           // used entries beyond the first kMaxFatEntries
};

// slots[i - 1] is slot i of FatData_OUT (1..EntryCount). Used slots (Kind != 0) are taken in
// order; a Kind 1 entry becomes Kind 2 with its type byte moved from Info 29 to 127 and its
// description tested over 28 bytes, any other over 96; a description that is not UTF-8 is
// converted from code_page. Fields not stored in the FAT sector are carried as they are.
[[nodiscard]] CompactedCatalogue compact_catalogue(std::span<const KDX_FatData> slots,
                                                   const std::string& code_page);

}  // namespace kadexa::catalogue
