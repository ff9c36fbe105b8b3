// Bodies of the fuzz targets, shared by the libFuzzer entry points and the ordinary test that
// replays the seed corpus. Each feeds the bytes to one reader and checks what must always
// hold; a broken property stops the process so both the fuzzer and the test see it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/check_values.h"
#include "core/catalogue/catalogue_block.h"
#include "core/catalogue/catalogue_checks.h"
#include "core/catalogue/code_page.h"
#include "core/catalogue/fat_compaction.h"
#include "core/catalogue/fat_sector.h"
#include "core/catalogue/logical_packing.h"
#include "core/catalogue/mapping_table_format.h"
#include "core/catalogue/mapping_usage.h"
#include "core/catalogue/utf8_check.h"
#include "core/files/bn2_bundle.h"
#include "core/files/bn_decode.h"
#include "core/files/bn_encode.h"
#include "core/files/sector.h"
#include "core/files/srecord.h"
#include "core/ui/folder_list.h"
#include "core/ui/folder_tree.h"
#include "core/ui/show_items_build.h"

namespace kadexa::fuzz {

// Runs arbitrary bytes through the readers for files, catalogues, FAT sectors and mapping tables,
// and holds each result to properties rather than to expected output. A refused input ends its run
// early, in the file and catalogue block readers once its fault is checked. Accepted input goes on
// to size and range checks and, where a writer exists, is written and read again to show that
// nothing was lost. Checks are ordered so that earlier ones make later indexing valid. They report
// through one helper that prints the broken property and aborts, so unlike assert they still run
// when NDEBUG is defined.
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// Small enough that a fuzzed header cannot make a run slow; large enough for many sectors.
inline constexpr std::uint64_t kImageLimit = 64 * files::kSectorSize;

inline void bn_decode_one(const std::uint8_t* data, std::size_t size) {
    using namespace files;
    const std::span<const std::uint8_t> file(data, size);
    const auto r = decode_bn(file, {.max_image_bytes = kImageLimit, .code_page = "CP950"});
    if (!r.ok()) {
        const std::string& f = r.fault();
        // Strings compare character by character, so the length test is needed too: "00115" sorts
        // between the two bounds. With four characters, exactly the codes "0011" to "0017" pass.
        require(f >= "0011" && f <= "0017" && f.size() == 4, "fault code out of range");
        return;
    }
    const auto& image = r->image;
    require(!image.empty() && image.size() % kSectorSize == 0, "image not whole sectors");
    require(image.size() <= kImageLimit, "image above the limit");
    // Memory follows the bytes placed, never a record's position alone.
    require(image.capacity() <= kImageLimit + kSectorSize, "memory reserved above the limit");
    // Must come before the check value: first(n) on a span requires n to be no larger than the
    // span.
    require(r->image_length <= image.size(), "image shorter than its header length");
    require(image_check_value(std::span(image).first(static_cast<std::size_t>(r->image_length))) ==
                r->check_value,
            "check value does not hold");
    require(r->catalogue.entries.size() <= kMaxCatalogueEntries, "too many entries");
    // The rewrite below puts the catalogue in sector 1, so a one-sector image has no room for it
    // and stops here.
    if (image.size() < 2 * kSectorSize) return;

    // What was read must survive the writer: sector 1 carries the catalogue and reads back blank.
    std::vector<std::uint8_t> again(image);
    const auto block = write_catalogue_block(r->catalogue.header, r->catalogue.entries);
    std::copy(block.begin(), block.end(), again.begin() + kSectorSize);
    // A fixed seed makes the writer's random numbers the same in every run, so a failing input
    // fails again on replay. The arithmetic is unsigned and wraps; the first number drawn is
    // 1103527590.
    std::uint32_t seed = 1;
    const auto bn =
        encode_bn(again, r->software_id, [&] { return seed = seed * 1103515245 + 12345; });
    require(bn.ok(), "writer refused a decoded image");
    const auto back = decode_bn(bn.value(), {.max_image_bytes = kImageLimit});
    require(back.ok(), "writer's file does not read back");
    // Done only after encoding, because the writer needs the catalogue bytes in place; from here
    // on the buffer is the expected result of the second decode.
    std::fill_n(again.begin() + kSectorSize, kSectorSize, kBlankByte);
    require(back->image == again, "read-back image differs");
    // Only the number of entries is compared here; catalogue_block_one checks that their contents
    // survive a rewrite.
    require(back->catalogue.entries.size() == r->catalogue.entries.size(), "entries lost");
}

// Every accepted file costs a summary per sector; a few sectors keep the runs fast.
inline constexpr std::uint32_t kSrecSectorLimit = 4;

inline void srecord_one(const std::uint8_t* data, std::size_t size) {
    using namespace files;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto r = read_srecord(text, {.max_sectors = kSrecSectorLimit});
    if (!r.ok()) {
        // This is the one fault allowed, so text that runs past max_sectors must not be refused
        // with a fault of its own.
        require(r.fault() == fault::kSrecNoData, "unexpected S-record fault");
        return;
    }
    // An accepted file has at least one sector; text without data has to come back as a fault, not
    // as an empty image.
    require(r->sector_count >= 1 && r->sector_count <= kSrecSectorLimit,
            "sector count out of range");
    require(r->image.size() == std::size_t{r->sector_count} * kSectorSize, "image size");
    require(r->sectors.size() == r->sector_count, "one summary per sector");
}

inline void bn2_parse_one(const std::uint8_t* data, std::size_t size) {
    using namespace files;
    const auto r = parse_bn2(std::span(data, size), "fuzz.bn2");
    if (!r.ok()) {
        const std::string_view f = r.fault();
        require(f == kBn2NotABundle || f == kBn2Truncated, "unexpected fault");
        return;
    }
    // The count is bytes 8 and 9, high byte first: 01 02 means 258 entries. Indexing them relies
    // on the parser having refused anything shorter than ten bytes.
    require(r->entries.size() == (std::size_t{data[8]} << 8 | data[9]), "entry count");
    for (const BN2DATA& e : r->entries) {
        // Added in 64 bits so that the sum cannot wrap: 0xFFFFFFF0 + 0x20 must count as past the
        // end, not as 0x10.
        require(std::uint64_t{e.DataPos} + e.DataLength <= size, "entry data past the end");
        // The empty test goes first because front() and back() are undefined on an empty string. A
        // directory that is a single backslash fails as well.
        require(e.EntryDir.empty() || (e.EntryDir.front() != '\\' && e.EntryDir.back() != '\\'),
                "stray backslash");
        const KDX_FatData f = bundle_catalogue_entry(e);
        // A zero in the last place of both texts means that reading either as a C string ends
        // inside its field.
        require(f.Kind == 4 && f.BundleText.back() == 0 && f.BundleDesc.back() == 0,
                "bundle entry");
        require(f.Sectors == sectors_for(e.DataLength), "units");
    }
}

inline void catalogue_block_one(const std::uint8_t* data, std::size_t size) {
    using namespace files;
    using namespace catalogue;
    const std::span<const std::uint8_t> block(data, size);
    const auto r = read_catalogue_block(block);
    if (!r.ok()) {
        require(r.fault() == fault::kCatalogue, "unexpected catalogue fault");
        return;
    }
    require(r->entries.size() <= kMaxCatalogueEntries, "too many entries");
    // Compares the parsed header and entries, not the bytes, so the writer may lay out a block
    // differently from the input as long as it reads back equal.
    const auto again = read_catalogue_block(write_catalogue_block(r->header, r->entries));
    require(again.ok() && again->entries == r->entries && again->header == r->header,
            "catalogue does not survive a rewrite");
    // Each entry is taken by value because upgrade_description changes the one it is given.
    for (KDX_FatData e : r->entries) {
        if (!upgrade_description(e, "CP932")) continue;
        // The text starts at byte 1 of Info, and strnlen stops after 96 bytes even when no zero
        // ends it.
        const char* text = reinterpret_cast<const char*>(e.Info.data() + 1);
        require(Isutf8str(std::string_view(text, strnlen(text, 96))), "converted text not UTF-8");
        require(e.Kind != 1, "old layout left behind a converted text");
    }
}

// The card's sector count for fuzzed FAT sectors: small enough that entries run past it.
inline constexpr std::uint32_t kFuzzCardSectors = 2048;

inline void fat_sector_one(const std::uint8_t* data, std::size_t size) {
    using namespace catalogue;
    const std::span<const std::uint8_t> sector(data, size);
    const FatSectorRead r = read_fat_sector(sector, kFuzzCardSectors);
    // Checked before signature_found is looked at: the header comes back normalised even for input
    // without a signature.
    require(r.header.Signature == kFatSignature && r.header.FormatWord == kFatFormatWord,
            "header not normalised");
    require(r.header.EntryCount == static_cast<std::int32_t>(r.entries.size()), "entry count");
    require(r.entries.size() <= r.declared_count, "more entries than declared");
    require(std::uint64_t{r.entries.size()} * kFatEntrySize <= size, "entries beyond the input");
    if (!r.signature_found) {
        require(r.entries.empty() && r.findings.empty(), "no signature must list nothing");
        return;
    }
    // The comparison below works both ways: the finding must be there when the declared count
    // exceeds the limit, and must be absent when it does not.
    const bool above = std::any_of(r.findings.begin(), r.findings.end(), [](const FatFinding& f) {
        return f.kind == FatFindingKind::CountAboveLimit;
    });
    require(above == (r.declared_count > kMaxFatEntries), "count above the limit unreported");
    for (const FatFinding& f : r.findings) {
        // The second index lies strictly below the slot, so slot 3 allows 0 to 2; for slot 0 the
        // max leaves 0 as the one value allowed.
        require(f.slot <= r.entries.size() && f.other < std::max<std::size_t>(f.slot, 1),
                "finding names no entry");
    }

    // The image build: at most 256 entries, all in the current layout, UTF-8, and stable.
    const CompactedCatalogue once = compact_catalogue(r.entries, "CP950");
    require(once.entries.size() <= kMaxFatEntries, "more than 256 entries kept");
    for (const KDX_FatData& e : once.entries) {
        require(e.Kind != 0 && e.Kind != 1, "free or old-layout entry kept");
        require(Isutf8(e.Info, 96), "description not UTF-8 after the build");
    }
    // Building again from its own result must change nothing, or a catalogue would drift each time
    // it is rebuilt.
    require(compact_catalogue(once.entries, "CP950").entries == once.entries,
            "a second build changes the catalogue");
    const FatSectorImage image = write_fat_sector(r.header, once.entries);
    require(image.check == check_pair(image.bytes), "check pair");
    const FatSectorRead back = read_fat_sector(image.bytes, kFuzzCardSectors);
    require(back.entries == once.entries, "the written sector reads back different");

    // The lists build over whatever was read.
    const auto items = ui::build_show_items_out(r.entries, "CP950");
    require(items.size() <= r.entries.size(), "more items than entries");
    const ui::FolderTree tree = ui::build_folder_tree(items);
    for (std::size_t n : tree.preorder()) {
        require(tree.nodes[n].level <= static_cast<int>(ui::kMaxLevels), "tree too deep");
        const auto rows = ui::folder_rows(items, tree, n);
        for (const ui::ListRow& row : rows) {
            const auto key = ui::parse_row_key(row.key);
            // The key is tested before it is dereferenced, as parsing may yield nothing.
            require(key && key->folder == row.folder, "row key does not read back");
        }
    }
}

// Input: sector count (2 bytes), four catalogue entries (Start, Sectors: 2 bytes each), then
// table entries big-endian; entries not given are unmapped. Inputs of two whole sectors after
// the header also go through the stored-copy reader.
inline constexpr std::size_t kMappingFuzzHeader = 2 + 4 * 4;

// The bytes after the header serve twice: as a stored copy when there are enough of them, and in
// every case as a plain table for the usage, pruning and packing checks. Short input thus still
// reaches those checks.
inline void mapping_table_one(const std::uint8_t* data, std::size_t size) {
    using namespace catalogue;
    if (size < kMappingFuzzHeader) return;
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
    };
    // Counts of 0 and 1 are raised to 2, so the later steps never see a smaller card.
    const std::uint32_t sector_count = std::max<std::uint32_t>(u16(0), 2);
    std::vector<KDX_FatData> entries(4);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].Kind = 2;
        // The first entry is pinned to Start 0 and its two Start bytes are ignored. For i = 3 the
        // fields are read at offsets 14 and 16, which ends exactly at the 18-byte header.
        entries[i].Start = i == 0 ? 0 : u16(2 + 4 * i);
        entries[i].Sectors = u16(4 + 4 * i);
    }
    const std::span<const std::uint8_t> rest(data + kMappingFuzzHeader, size - kMappingFuzzHeader);
    if (rest.size() >= kMappingImageBytes) {
        const auto a = rest.first(kMappingSectorBytes);
        const auto b = rest.subspan(kMappingSectorBytes, kMappingSectorBytes);
        const auto t = decode_mapping_table(a, b);
        require(t.has_value(), "two whole sectors decode");
        const MappingCopyRead copy{{a.begin(), a.end()}, {b.begin(), b.end()}};
        // With a single copy on offer, the choice must find a table exactly when that copy is
        // valid.
        const MappingChoice choice = choose_mapping_copy(std::span(&copy, 1));
        require(choice.found == mapping_table_valid(*t), "choice disagrees with validity");
        require(!choice.found || choice.table == *t, "chosen table differs");
        if (choice.found) {
            require(has_marker(b), "valid without marker");
            // A valid copy must encode to the very bytes it was read from, so decoding may not
            // drop or alter anything in it.
            const auto again = encode_mapping_table(*t);
            require(std::equal(again.begin(), again.end(), rest.begin()), "valid copy re-encodes");
        }
    }
    MappingTable table = fresh_mapping_table();
    // The bound on 2 * n + 1 drops an odd last byte: five bytes fill entries 0 and 1, and the rest
    // stay as fresh_mapping_table left them.
    for (std::size_t n = 0; n < kMappingEntries && 2 * n + 1 < rest.size(); ++n) {
        table[n] = static_cast<std::uint16_t>(rest[2 * n] << 8 | rest[2 * n + 1]);
    }

    const SectorUse used = sector_use_from_table(table, sector_count);
    // Starts at sector_count + 1 because physical number sector_count itself still belongs to the
    // card, as the checks below also take it.
    for (std::size_t p = sector_count + 1; p < used.size(); ++p) {
        require(used[p] == 0, "a sector past the card counts as used");
    }
    for (const MappingFinding& f : mapping_findings(table, sector_count)) {
        require(f.physical > sector_count && f.physical != kUnmapped, "finding on the card");
    }
    const PrunedMapping pruned = prune_mapping_table(table, entries, sector_count);
    // The range includes sector_count but is capped at the table's last entry, since a 16-bit
    // count can reach 65535 whatever the table's length.
    for (std::uint32_t n = 0; n <= std::min<std::uint32_t>(sector_count, kMappingEntries - 1);
         ++n) {
        const std::uint16_t p = pruned.table[n];
        require(p == kUnmapped || (p <= sector_count && pruned.used[p] == 1),
                "pruning left a stray");
    }

    // Packing a sound catalogue keeps every entry's physical sectors, in order, and entry 1.
    const PackedSpace packed = pack_logical_space(entries, pruned.table, sector_count);
    // Holds even for an unsound catalogue, so it is tested before the return below.
    require(packed.entries[0].Start == 0, "entry 1 moved");
    // The loop below indexes the table at Start + k and leans on this check to turn away entries
    // whose ranges do not fit.
    if (!check_catalogue_entries(entries, sector_count).empty()) return;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const KDX_FatData& before = entries[i];
        const KDX_FatData& after = packed.entries[i];
        if (before.Sectors == 0) continue;  // holds nothing, so its Start says nothing
        require(after.Start + after.Sectors <= sector_count, "packed past the card");
        for (std::uint32_t k = 0; k < before.Sectors; ++k) {
            // An entry of 3 sectors moved from Start 40 to 10 must find in packed entries 10 to 12
            // what pruned entries 40 to 42 held, in the same order.
            require(packed.table[after.Start + k] == pruned.table[before.Start + k],
                    "packing lost a mapping");
        }
    }
}

}  // namespace kadexa::fuzz
