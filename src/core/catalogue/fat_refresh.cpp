// Function_FATRefresh: the FAT sector image built from the working catalogue before
// programming, compacted and, on mapped cards once the data are in, packed.
#include <algorithm>

#include "core/catalogue/catalogue_checks.h"
#include "core/catalogue/fat_compaction.h"
#include "core/catalogue/fat_sector.h"
#include "core/catalogue/logical_packing.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

// Replaces the working catalogue as well as filling the image: FatData_OUT, its count and, when
// packing, Mapping_Table all change, so the memory describes what the new sector holds.
void TForm_MAIN::Function_FATRefresh(Stream& image, bool pack) {
    using protocol::kSectorSize;
    // A negative EntryCount is taken as no slots; cast directly it would become a huge length.
    const auto slots = static_cast<std::size_t>(std::max(FatHeader_OUT.EntryCount, 0));
    catalogue::CompactedCatalogue compacted =
        catalogue::compact_catalogue(FatData_OUT.first(slots), Files_Code_Page());
    if (compacted.dropped != 0)
        Memo1.add("The catalogue holds " +
                  std::to_string(catalogue::kMaxFatEntries + compacted.dropped) +
                  " entries; the card takes " + std::to_string(catalogue::kMaxFatEntries) +
                  ", so the last " + std::to_string(compacted.dropped) + " are left out.");
    std::vector<KDX_FatData> entries = std::move(compacted.entries);
    // Packing works on the compacted list, so free slots and dropped entries take no part in it.
    if (pack && is_mapped(Device_Generation)) {
        catalogue::PackedSpace packed =
            catalogue::pack_logical_space(entries, Mapping_Table, Device_SectorCount);
        entries = std::move(packed.entries);
        Mapping_Table = std::move(packed.table);
    }
    FatData_OUT.clear();
    FatData_OUT.assign(entries);
    // Five slots of which two are free leave an EntryCount of 3, so slot numbers kept from before
    // the call may no longer fit.
    FatHeader_OUT.EntryCount = static_cast<std::int32_t>(entries.size());

    const catalogue::FatSectorImage sector = catalogue::write_fat_sector(FatHeader_OUT, entries);
    // The image must reach to the end of sector 1; growth is filled with 0xFF, and a longer image
    // keeps its other sectors.
    if (image.size() < 2 * kSectorSize) image.resize(2 * kSectorSize, 0xFF);
    std::copy(sector.bytes.begin(), sector.bytes.end(),
              image.begin() + static_cast<std::ptrdiff_t>(kSectorSize));
    if (Sector_Table.size() < 2) Sector_Table.resize(2);
    // Just the two check values change; the record's other fields, Rewrite among them, keep their
    // state.
    Sector_Table[1].Sum = sector.check.sum;
    Sector_Table[1].Xor = sector.check.xr;
}

}  // namespace kadexa
