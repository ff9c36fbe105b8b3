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
#include "core/catalogue/code_page.h"
#include "core/catalogue/utf8_check.h"
#include "core/files/bn2_bundle.h"
#include "core/files/bn_decode.h"
#include "core/files/bn_encode.h"
#include "core/files/sector.h"
#include "core/files/srecord.h"

namespace kadexa::fuzz {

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
        require(f >= "0011" && f <= "0017" && f.size() == 4, "fault code out of range");
        return;
    }
    const auto& image = r->image;
    require(!image.empty() && image.size() % kSectorSize == 0, "image not whole sectors");
    require(image.size() <= kImageLimit, "image above the limit");
    require(r->image_length <= image.size(), "image shorter than its header length");
    require(image_check_value(std::span(image).first(static_cast<std::size_t>(r->image_length))) ==
                r->check_value,
            "check value does not hold");
    require(r->catalogue.entries.size() <= kMaxCatalogueEntries, "too many entries");
    if (image.size() < 2 * kSectorSize) return;

    // What was read must survive the writer: sector 1 carries the catalogue and reads back blank.
    std::vector<std::uint8_t> again(image);
    const auto block = write_catalogue_block(r->catalogue.header, r->catalogue.entries);
    std::copy(block.begin(), block.end(), again.begin() + kSectorSize);
    std::uint32_t seed = 1;
    const auto bn =
        encode_bn(again, r->software_id, [&] { return seed = seed * 1103515245 + 12345; });
    require(bn.ok(), "writer refused a decoded image");
    const auto back = decode_bn(bn.value(), {.max_image_bytes = kImageLimit});
    require(back.ok(), "writer's file does not read back");
    std::fill_n(again.begin() + kSectorSize, kSectorSize, kBlankByte);
    require(back->image == again, "read-back image differs");
    require(back->catalogue.entries.size() == r->catalogue.entries.size(), "entries lost");
}

// Every accepted file costs a summary per sector; a few sectors keep the runs fast.
inline constexpr std::uint32_t kSrecSectorLimit = 4;

inline void srecord_one(const std::uint8_t* data, std::size_t size) {
    using namespace files;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto r = read_srecord(text, {.max_sectors = kSrecSectorLimit});
    if (!r.ok()) {
        require(r.fault() == fault::kSrecNoData, "unexpected S-record fault");
        return;
    }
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
    require(r->entries.size() == (std::size_t{data[8]} << 8 | data[9]), "entry count");
    for (const BN2DATA& e : r->entries) {
        require(std::uint64_t{e.DataPos} + e.DataLength <= size, "entry data past the end");
        require(e.EntryDir.empty() || (e.EntryDir.front() != '\\' && e.EntryDir.back() != '\\'),
                "stray backslash");
        const KDX_FatData f = bundle_catalogue_entry(e);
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
    const auto again = read_catalogue_block(write_catalogue_block(r->header, r->entries));
    require(again.ok() && again->entries == r->entries && again->header == r->header,
            "catalogue does not survive a rewrite");
    for (KDX_FatData e : r->entries) {
        if (!upgrade_description(e, "CP932")) continue;
        const char* text = reinterpret_cast<const char*>(e.Info.data() + 1);
        require(Isutf8str(std::string_view(text, strnlen(text, 96))), "converted text not UTF-8");
        require(e.Kind != 1, "old layout left behind a converted text");
    }
}

}  // namespace kadexa::fuzz
