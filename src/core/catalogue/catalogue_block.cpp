/*
 * Puts the shared FAT layout parser and writer behind the .bn file's interface, turning the
 * parser's separate flags into a single fault.
 */
#include "core/catalogue/catalogue_block.h"

#include "core/catalogue/fat_sector.h"

namespace kadexa::files {

Result<CatalogueBlock> read_catalogue_block(std::span<const std::uint8_t> block,
                                            std::size_t max_entries) {
    catalogue::FatLayout layout = catalogue::parse_fat_layout(block, max_entries);
    // The flags are tested before the entries are moved out, so a damaged block yields the fault
    // and never a partial list.
    if (!layout.signature_found || layout.count_above_limit || layout.count_beyond_block) {
        return Result<CatalogueBlock>::failure(fault::kCatalogue);
    }
    CatalogueBlock c;
    c.header = layout.stored;
    c.entries = std::move(layout.entries);
    return Result<CatalogueBlock>::success(std::move(c));
}

std::vector<std::uint8_t> write_catalogue_block(const KDX_FatHeader& header,
                                                std::span<const KDX_FatData> entries) {
    return catalogue::write_fat_layout(header, entries);
}

}  // namespace kadexa::files
