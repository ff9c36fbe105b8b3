// The walk over a .bn file's records in file order; what is done with the sector data is
// the caller's.
#include "core/files/bn_record_walk.h"

#include <algorithm>

#include "core/app/check_values.h"
#include "core/catalogue/code_page.h"
#include "core/files/bn_key.h"
#include "core/files/sector.h"

namespace kadexa::files {

namespace {

// Finds each record by its tag pair, tests its check pair and then acts on its type: a header sets
// the length and cap, a sector goes to the callback still scrambled, and the catalogue ends the
// walk. Header bytes, position and announced size carry over from record to record, so records
// must be taken strictly in file order. The helpers around the walk bound file sizes, clip placed
// data and read the catalogue bytes it returns.
enum class Form { None, Short, Long };

// Short form: U = T ^ 0xFF; long form: one or two more, without wrapping past 255.
Form tag_form(std::uint8_t t, std::uint8_t u) {
    // For t = 0xD1 the inverse is 0x2E, so 0x2E is short and 0x2F or 0x30 long. The sum is
    // unsigned int: for t = 0 it reaches 256, which no byte equals.
    const unsigned inverse = t ^ 0xFFu;
    if (u == inverse) return Form::Short;
    if (u == inverse + 1 || u == inverse + 2) return Form::Long;
    return Form::None;
}

// Values of the first tag byte less 0xD0, so a sector record starts with 0xD1.
constexpr std::uint8_t kHeaderRecord = 0, kSectorRecord = 1, kCatalogueRecord = 9;

std::uint64_t round_up_to_sector(std::uint64_t n) {
    return sectors_for(n) * kSectorSize;
}

}  // namespace

bool bn_head_plausible(std::span<const std::uint8_t> head) {
    // Looks at the pairs at 0, 2, 4 and 6, the same ones the walk tries before it gives up on a
    // file's start.
    for (std::size_t pos = 0; pos + 1 < head.size() && pos < 8; pos += 2)
        if (tag_form(head[pos], head[pos + 1]) != Form::None) return true;
    return false;
}

std::uint64_t bn_max_file_bytes(std::uint64_t max_image_bytes) {
    constexpr std::uint64_t kRecordOverhead = 7 + 2;  // long-form header, check pair
    // Two more than the sectors, for the header and catalogue records.
    const std::uint64_t records = sectors_for(max_image_bytes) + 2;
    return 8 + round_up_to_sector(max_image_bytes) + kSectorSize + kBnMaxHeaderData +
           records * kRecordOverhead;
}

std::size_t placed_size(const BnPlaced& r) {
    // Also keeps the subtraction below from wrapping.
    if (r.at >= r.cap) return 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(r.stored.size(), r.cap - r.at));
}

Result<BnWalk> walk_bn_records(const BnWindow& window, std::uint64_t size,
                               const BnDecodeOptions& options, BnDiagnostics* diagnostics,
                               const BnOnSector& on_sector) {
    using R = Result<BnWalk>;
    BnWalk walk;
    std::size_t h = 0;                  // header bytes every later check pair covers
    std::uint64_t announced = 0;        // blank sectors the header records appended
    std::uint64_t position = 0;         // where the next decoded byte would go
    std::array<std::uint8_t, 7> hdr{};  // kept between records, as the check pair sees it
    const std::uint64_t cap_limit = round_up_to_sector(options.max_image_bytes);
    std::uint64_t pos = 0;
    const auto report = [&](std::uint64_t done) {
        if (options.progress)
            options.progress(static_cast<std::size_t>(done), static_cast<std::size_t>(size));
    };

    for (;;) {
        // One step: the window holds the whole record, or reaches the end of the file.
        const std::span<const std::uint8_t> w = window(pos);
        std::size_t i = 0;
        Form form = Form::None;
        while (form == Form::None) {
            if (w.size() - i < 2) return R::failure(fault::kBnFraming);
            hdr[0] = w[i];
            hdr[1] = w[i + 1];
            i += 2;
            form = tag_form(hdr[0], hdr[1]);
            // Unrecognised pairs are passed over only at the very start. The shortest record takes
            // 9 bytes, so after one any such pair is a framing fault.
            if (form == Form::None && pos + i > 7) return R::failure(fault::kBnFraming);
        }
        const std::uint8_t type = static_cast<std::uint8_t>(hdr[0] - 0xD0);
        if (type != kHeaderRecord && type != kSectorRecord && type != kCatalogueRecord) {
            // A valid tag of another type costs just its two bytes, and the search resumes behind
            // them.
            pos += i;
            continue;
        }

        const std::size_t header_len = form == Form::Short ? 6 : 7;
        if (w.size() - i < header_len - 2) return R::failure(fault::kBnFraming);
        std::copy_n(w.begin() + static_cast<std::ptrdiff_t>(i), header_len - 2, hdr.begin() + 2);
        i += header_len - 2;
        const std::uint32_t sector = form == Form::Short ? hdr[2] : (hdr[2] << 8 | hdr[3]);
        const std::uint8_t key = hdr[header_len - 3];
        // The length is stored less one: 0x0000 means 1 byte and 0xFFFF means 65,536.
        const std::size_t len = (std::size_t{hdr[header_len - 2]} << 8 | hdr[header_len - 1]) + 1;
        if (key_rotation(key) > kBnMaxRotation) return R::failure(fault::kBnFraming);
        // Keeps the unscrambled header data within the fixed array below.
        if (type == kHeaderRecord && len > kBnMaxHeaderData) return R::failure(fault::kBnFraming);
        if (w.size() - i < len + 2) return R::failure(fault::kBnFraming);
        const auto stored = w.subspan(i, len);
        const CheckPair written{w[i + len], w[i + len + 1]};
        i += len + 2;
        pos += i;

        if (type == kHeaderRecord) h = header_len;
        CheckPair check = check_pair(stored);
        // The count comes from the latest header record, not from this one. After a long header, a
        // short record's check also covers hdr[6] left by an earlier record; after a short header,
        // a long record's last length byte is left out.
        check.add(std::span(hdr).first(h));

        if (type == kHeaderRecord) {
            if (check != written) return R::failure(fault::kBnHeaderCheck);
            std::array<std::uint8_t, kBnMaxHeaderData> data{};
            unscramble_run(stored.data(), data.data(), stored.size(), key);
            // Big-endian and stored less one: 00 01 FF FF gives 131,072. The sum is 64-bit, so FF
            // FF FF FF gives 4,294,967,296 without wrapping.
            walk.length = (std::uint64_t{data[0]} << 24 | std::uint64_t{data[1]} << 16 |
                           std::uint64_t{data[2]} << 8 | data[3]) +
                          1;
            if (walk.length > options.max_image_bytes) {
                if (diagnostics) *diagnostics = {position, walk.length};
                return R::failure(fault::kBnImageLength);
            }
            walk.expected_check = static_cast<std::uint16_t>(data[4] << 8 | data[5]);
            std::copy_n(data.begin() + 6, walk.software_id.size(), walk.software_id.begin());
            // A whole number of sectors still gains one more: 131,072 bytes announce three
            // sectors, 100,000 announce two.
            announced += (walk.length / kSectorSize + 1) * kSectorSize;
            position = announced;
            ++walk.headers;
        } else if (type == kSectorRecord) {
            if (check != written) return R::failure(fault::kBnSectorCheck);
            const std::uint64_t at = std::uint64_t{sector} * kSectorSize;
            position = at + len;
            walk.last_sector = sector;
            if (!on_sector({at, stored, key, std::min(announced, cap_limit)}, walk)) {
                // A callback's refusal is a success with `stopped` set, so the caller must look at
                // that flag.
                walk.stopped = true;
                return R::success(std::move(walk));
            }
        } else {
            if (check != written) return R::failure(fault::kBnCatalogueCheck);
            walk.catalogue.resize(len);
            unscramble_run(stored.data(), walk.catalogue.data(), len, key);
            report(pos);
            // The last sector record must end exactly at the length. A header alone leaves
            // position above it, so a file with no sector record fails here.
            if (position != walk.length) {
                if (diagnostics) *diagnostics = {position, walk.length};
                return R::failure(fault::kBnImageLength);
            }
            return R::success(std::move(walk));
        }
        report(pos);
    }
}

Result<CatalogueBlock> read_bn_catalogue(std::span<const std::uint8_t> bytes,
                                         const std::string& code_page) {
    auto block = read_catalogue_block(bytes);
    if (!block.ok()) return block;
    // Descriptions are converted in place, once the block has been read without fault.
    for (KDX_FatData& e : block->entries) catalogue::upgrade_description(e, code_page);
    return block;
}

}  // namespace kadexa::files
