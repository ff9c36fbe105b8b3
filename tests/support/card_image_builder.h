// Card images for tests: FAT entries and sectors (including the malformed ones the writer never
// makes), mapping tables and spoilt copies, and whole cards laid out as physical 64 KB blocks
// that load straight into the simulator's flash.
// Example: auto card = CardImageBuilder(2048).entry(system).entry(bmw).build();
//          load_card_image(peer.cartridge().flash(), card);
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/catalogue/fat_record.h"
#include "core/catalogue/fat_sector.h"
#include "core/catalogue/mapping_table_format.h"
#include "sim/sparse_store.h"

namespace kadexa::test {

// A stored entry; description goes to Info from byte 1, type_byte to Info 127 (29 for Kind 1).
inline KDX_FatData fat_entry(std::uint8_t kind, std::string_view name, std::uint32_t start,
                             std::uint32_t sectors, std::string_view description = {},
                             std::string_view version = "V1.00", std::string_view version_ext = {},
                             std::uint8_t type_byte = 0) {
    KDX_FatData e;
    e.Kind = kind;
    e.Attribute = 1;
    e.Name = catalogue::make_fat_text(name);
    e.Version = catalogue::make_fat_text(version);
    e.VersionExt = catalogue::make_fat_text(version_ext);
    e.Start = start;
    e.Sectors = sectors;
    const std::size_t room = kind == 1 ? 28 : 126;
    for (std::size_t i = 0; i < description.size() && i < room; ++i) {
        e.Info[1 + i] = static_cast<std::uint8_t>(description[i]);
    }
    e.Info[kind == 1 ? 29 : 127] = type_byte;
    return e;
}

struct FatSectorShape {
    std::uint8_t sig0 = 0xA1, sig1 = 0x1E;  // 0x00 0x00 for a sector without signature
    std::uint16_t sector_total = 0;
    int declared_count = -1;  // -1: the number of entries given
};

// A FAT sector holding every entry given, even past 256 (up to what the sector holds), with
// the count it declares set freely.
inline std::vector<std::uint8_t> fat_sector(std::span<const KDX_FatData> entries,
                                            const FatSectorShape& shape = {}) {
    std::vector<std::uint8_t> b(catalogue::kFatBlockSize, 0);
    b[0] = shape.sig0;
    b[1] = shape.sig1;
    b[2] = 0x02;
    b[4] = static_cast<std::uint8_t>(shape.sector_total >> 8);
    b[5] = static_cast<std::uint8_t>(shape.sector_total);
    const int n =
        shape.declared_count < 0 ? static_cast<int>(entries.size()) : shape.declared_count;
    b[106] = static_cast<std::uint8_t>(n >> 8);
    b[107] = static_cast<std::uint8_t>(n);
    for (std::size_t i = 1; i <= entries.size(); ++i) {
        const std::size_t at = catalogue::fat_entry_offset(i);
        if (at + kFatEntrySize > b.size()) break;
        catalogue::encode_fat_entry(entries[i - 1],
                                    std::span<std::uint8_t>(b).subspan(at).first<kFatEntrySize>());
    }
    return b;
}

// A fresh table with these logical -> physical mappings.
inline catalogue::MappingTable mapping_table(
    std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> mappings) {
    catalogue::MappingTable t = catalogue::fresh_mapping_table();
    for (const auto& [logical, physical] : mappings) t[logical] = physical;
    t[catalogue::kSumEntry] = catalogue::mapping_sum(t);
    return t;
}

enum class CopySpoil { None, Sum, Marker, EntryZeroUnmapped };

// The two sectors of a stored copy, spoilt as asked.
inline catalogue::MappingCopyRead mapping_copy(catalogue::MappingTable t,
                                               CopySpoil spoil = CopySpoil::None) {
    if (spoil == CopySpoil::EntryZeroUnmapped) t[0] = kUnmapped;
    if (spoil == CopySpoil::Marker) t[catalogue::kMarkerEntry] ^= 0x0101;
    std::vector<std::uint8_t> image = catalogue::encode_mapping_table(t);
    if (spoil == CopySpoil::Sum) image[image.size() - 1] ^= 0x01;
    const auto half = static_cast<std::ptrdiff_t>(catalogue::kMappingSectorBytes);
    return {{image.begin(), image.begin() + half}, {image.begin() + half, image.end()}};
}

// Physical 64 KB blocks of a card, by sector number.
using CardBlocks = std::map<std::uint32_t, std::vector<std::uint8_t>>;

// A card with a catalogue: entry 1 is the system software from sector 0 (its second sector
// is the FAT sector). Every other logical sector of an entry holds a pattern: its logical
// number in the first four bytes, then 0x5A. On a mapped card the logical sectors of the
// entries take the lowest physical sectors in logical order, and the table is written to each
// pair asked for.
class CardImageBuilder {
public:
    explicit CardImageBuilder(std::uint32_t sector_count, bool mapped = false)
        : sector_count_(sector_count), mapped_(mapped) {}

    CardImageBuilder& entry(const KDX_FatData& e) {
        entries_.push_back(e);
        return *this;
    }
    CardImageBuilder& shape(const FatSectorShape& s) {
        shape_ = s;
        return *this;
    }
    CardImageBuilder& table_at(std::uint16_t a, std::uint16_t b,
                               CopySpoil spoil = CopySpoil::None) {
        pairs_.push_back({a, b, spoil});
        return *this;
    }

    static std::vector<std::uint8_t> pattern(std::uint32_t logical) {
        std::vector<std::uint8_t> s(catalogue::kFatBlockSize, 0x5A);
        for (int k = 0; k < 4; ++k)
            s[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(logical >> (24 - 8 * k));
        return s;
    }

    // The mapping table the card carries (fresh on an unmapped card).
    catalogue::MappingTable table() const {
        catalogue::MappingTable t = catalogue::fresh_mapping_table();
        std::uint16_t next = 0;
        for (std::uint32_t logical : logical_sectors()) t[logical] = next++;
        t[catalogue::kSumEntry] = catalogue::mapping_sum(t);
        return t;
    }

    CardBlocks build() const {
        CardBlocks blocks;
        FatSectorShape s = shape_;
        if (s.sector_total == 0) s.sector_total = static_cast<std::uint16_t>(sector_count_);
        const catalogue::MappingTable t = table();
        for (std::uint32_t logical : logical_sectors()) {
            const std::uint32_t physical = mapped_ ? t[logical] : logical;
            blocks[physical] = logical == 1 ? fat_sector(entries_, s) : pattern(logical);
        }
        for (const Pair& p : pairs_) {
            const auto copy = mapping_copy(t, p.spoil);
            blocks[p.a] = copy.a;
            blocks[p.b] = copy.b;
        }
        return blocks;
    }

private:
    struct Pair {
        std::uint16_t a, b;
        CopySpoil spoil;
    };

    // Sector 1 (the FAT) and every sector of a used entry, each once, ascending.
    std::vector<std::uint32_t> logical_sectors() const {
        std::map<std::uint32_t, bool> seen{{1, true}};
        for (const KDX_FatData& e : entries_) {
            if (e.Kind == 0) continue;
            for (std::uint32_t k = 0; k < e.Sectors && e.Start + k < sector_count_; ++k) {
                seen[e.Start + k] = true;
            }
        }
        std::vector<std::uint32_t> out;
        for (const auto& [logical, _] : seen) out.push_back(logical);
        return out;
    }

    std::uint32_t sector_count_;
    bool mapped_;
    std::vector<KDX_FatData> entries_;
    FatSectorShape shape_;
    std::vector<Pair> pairs_;
};

// Replaces the flash blocks the image names; all others stay as they are.
inline void load_card_image(sim::SparseStore& flash, const CardBlocks& blocks) {
    for (const auto& [sector, bytes] : blocks) flash.replace(sector, 0, bytes);
}

}  // namespace kadexa::test
