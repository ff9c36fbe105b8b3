#include "core/files/bn_decode.h"

#include <algorithm>
#include <future>
#include <new>
#include <optional>
#include <system_error>

#include "core/app/check_values.h"
#include "core/catalogue/code_page.h"
#include "core/files/bn_key.h"
#include "core/files/sector.h"

namespace kadexa::files {

namespace {

enum class Form { None, Short, Long };

// Short form: U = T ^ 0xFF; long form: one or two more, without wrapping past 255.
Form tag_form(std::uint8_t t, std::uint8_t u) {
    const unsigned inverse = t ^ 0xFFu;
    if (u == inverse) return Form::Short;
    if (u == inverse + 1 || u == inverse + 2) return Form::Long;
    return Form::None;
}

// Below this the second thread costs more than it saves.
constexpr std::uint64_t kParallelCheckBytes = std::uint64_t{1} << 20;

constexpr std::uint8_t kHeaderRecord = 0, kSectorRecord = 1, kCatalogueRecord = 9;

std::uint64_t round_up_to_sector(std::uint64_t n) {
    return sectors_for(n) * kSectorSize;
}

// A sector record's stored bytes, their place in the image and the cut in force for them:
// bytes at or beyond `cap` are dropped, as they lie past every blank sector a header
// announced and the final cut removes them anyway.
struct Placed {
    std::uint64_t at = 0;
    std::span<const std::uint8_t> stored;
    std::uint8_t key = 0;
    std::uint64_t cap = 0;
};

std::size_t placed_size(const Placed& r) {
    if (r.at >= r.cap) return 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(r.stored.size(), r.cap - r.at));
}

// Decodes stored bytes into the image. Bytes appended are written once, never filled first;
// only a gap the records skip is filled blank.
void store(std::vector<std::uint8_t>& image, const Placed& r) {
    const std::size_t n = placed_size(r);
    if (n == 0) return;
    const std::size_t begin = static_cast<std::size_t>(r.at);
    if (image.size() < begin) image.resize(begin, kBlankByte);
    const std::size_t inside = std::min(n, image.size() - begin);
    unscramble_run(r.stored.data(), image.data() + begin, inside, r.key);
    if (inside == n) return;
    // Appended as stored, then decoded in place while still in the cache: no blank fill.
    const std::size_t old_size = image.size();
    image.insert(image.end(), r.stored.begin() + static_cast<std::ptrdiff_t>(inside),
                 r.stored.begin() + static_cast<std::ptrdiff_t>(n));
    unscramble_run(image.data() + old_size, image.data() + old_size, n - inside, r.key);
}

// The check value of the first `length` bytes of the image the records make, computed from
// the records alone, so that it runs beside the stores. Only for records that follow each
// other without overlap; nullopt otherwise.
std::optional<std::uint16_t> check_from_records(const std::vector<Placed>& records,
                                                std::uint64_t length) {
    ImageCheck check;
    std::uint64_t at = 0;
    std::array<std::uint8_t, 4096> plain{};
    for (const Placed& r : records) {
        const std::size_t n = placed_size(r);
        if (n == 0) continue;
        if (r.at < at) return std::nullopt;
        if (r.at >= length) break;
        check.add_repeated(kBlankByte, r.at - at);
        const std::size_t used =
            static_cast<std::size_t>(std::min<std::uint64_t>(n, length - r.at));
        for (std::size_t done = 0; done < used; done += plain.size()) {
            const std::size_t step = std::min(plain.size(), used - done);
            unscramble_run(r.stored.data() + done, plain.data(), step, r.key);
            check.add(std::span(plain).first(step));
        }
        at = r.at + used;
        if (used < n) break;
    }
    check.add_repeated(kBlankByte, length > at ? length - at : 0);
    return check.value();
}

Result<DecodedBn> decode(std::span<const std::uint8_t> file, const BnDecodeOptions& options,
                         BnDiagnostics* diagnostics) {
    using R = Result<DecodedBn>;
    DecodedBn out;
    std::vector<std::uint8_t>& image = out.image;
    std::vector<std::uint8_t> catalogue;
    std::size_t h = 0;                  // header bytes every later check pair covers
    std::uint64_t length = 0;           // L
    std::uint16_t expected_check = 0;   // V
    std::uint32_t last_sector = 0;      // s
    std::uint64_t announced = 0;        // blank sectors the header records appended
    std::uint64_t position = 0;         // where the next decoded byte would go
    std::array<std::uint8_t, 7> hdr{};  // kept between records, as the check pair sees it
    const std::uint64_t cap_limit = round_up_to_sector(options.max_image_bytes);
    const std::size_t size = file.size();
    std::size_t pos = 0;
    std::vector<Placed> placed;
    int headers = 0;

    for (;;) {
        Form form = Form::None;
        while (form == Form::None) {
            if (size - pos < 2) return R::failure(fault::kBnFraming);
            hdr[0] = file[pos];
            hdr[1] = file[pos + 1];
            pos += 2;
            form = tag_form(hdr[0], hdr[1]);
            if (form == Form::None && pos > 7) return R::failure(fault::kBnFraming);
        }
        const std::uint8_t type = static_cast<std::uint8_t>(hdr[0] - 0xD0);
        if (type != kHeaderRecord && type != kSectorRecord && type != kCatalogueRecord) continue;

        const std::size_t header_len = form == Form::Short ? 6 : 7;
        if (size - pos < header_len - 2) return R::failure(fault::kBnFraming);
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(pos), header_len - 2,
                    hdr.begin() + 2);
        pos += header_len - 2;
        const std::uint32_t sector = form == Form::Short ? hdr[2] : (hdr[2] << 8 | hdr[3]);
        const std::uint8_t key = hdr[header_len - 3];
        const std::size_t len = (std::size_t{hdr[header_len - 2]} << 8 | hdr[header_len - 1]) + 1;
        if (key_rotation(key) > kBnMaxRotation) return R::failure(fault::kBnFraming);
        if (type == kHeaderRecord && len > kBnMaxHeaderData) return R::failure(fault::kBnFraming);
        if (size - pos < len + 2) return R::failure(fault::kBnFraming);
        const auto stored = file.subspan(pos, len);
        const CheckPair written{file[pos + len], file[pos + len + 1]};
        pos += len + 2;

        if (type == kHeaderRecord) h = header_len;
        CheckPair check = check_pair(stored);
        check.add(std::span(hdr).first(h));

        if (type == kHeaderRecord) {
            if (check != written) return R::failure(fault::kBnHeaderCheck);
            std::array<std::uint8_t, kBnMaxHeaderData> data{};
            unscramble_run(stored.data(), data.data(), stored.size(), key);
            length = (std::uint64_t{data[0]} << 24 | std::uint64_t{data[1]} << 16 |
                      std::uint64_t{data[2]} << 8 | data[3]) +
                     1;
            if (length > options.max_image_bytes) {
                if (diagnostics) *diagnostics = {position, length};
                return R::failure(fault::kBnImageLength);
            }
            expected_check = static_cast<std::uint16_t>(data[4] << 8 | data[5]);
            std::copy_n(data.begin() + 6, out.software_id.size(), out.software_id.begin());
            announced += (length / kSectorSize + 1) * kSectorSize;
            position = announced;
            ++headers;
        } else if (type == kSectorRecord) {
            if (check != written) return R::failure(fault::kBnSectorCheck);
            const std::uint64_t at = std::uint64_t{sector} * kSectorSize;
            placed.push_back({at, stored, key, std::min(announced, cap_limit)});
            position = at + len;
            last_sector = sector;
        } else {
            if (check != written) return R::failure(fault::kBnCatalogueCheck);
            catalogue.resize(len);
            unscramble_run(stored.data(), catalogue.data(), len, key);
            if (options.progress) options.progress(pos, size);
            if (position != length) {
                if (diagnostics) *diagnostics = {position, length};
                return R::failure(fault::kBnImageLength);
            }
            break;
        }
        if (options.progress) options.progress(pos, size);
    }

    // The check value runs on its own thread beside the stores when one header announced
    // the image and its records follow each other; otherwise over the image afterwards.
    std::future<std::optional<std::uint16_t>> beside;
    if (headers == 1 && length >= kParallelCheckBytes) {
        try {
            beside = std::async(std::launch::async, check_from_records, std::cref(placed), length);
        } catch (const std::system_error&) {
            // No thread to be had: the check runs afterwards instead.
        }
    }
    // The image's final size is known now: taken once, it never moves while it fills.
    std::uint64_t final_size = std::max(length, (std::uint64_t{last_sector} + 1) * kSectorSize);
    for (const Placed& r : placed) final_size = std::max(final_size, r.at + placed_size(r));
    image.reserve(static_cast<std::size_t>(final_size));
    for (const Placed& r : placed) store(image, r);
    // Bytes no sector record wrote are the blank sectors the header appended.
    if (image.size() < length) image.resize(static_cast<std::size_t>(length), kBlankByte);
    std::optional<std::uint16_t> check = beside.valid() ? beside.get() : std::nullopt;
    if (!check) check = image_check_value(std::span(image).first(static_cast<std::size_t>(length)));
    if (*check != expected_check) return R::failure(fault::kBnImageCheck);
    image.resize((std::size_t{last_sector} + 1) * kSectorSize, kBlankByte);

    auto block = read_catalogue_block(catalogue);
    if (!block.ok()) return R::failure(block.fault());
    out.catalogue = std::move(block).value();
    for (KDX_FatData& e : out.catalogue.entries)
        catalogue::upgrade_description(e, options.code_page);
    out.check_value = expected_check;
    out.image_length = length;
    return R::success(std::move(out));
}

}  // namespace

bool bn_head_plausible(std::span<const std::uint8_t> head) {
    for (std::size_t pos = 0; pos + 1 < head.size() && pos < 8; pos += 2)
        if (tag_form(head[pos], head[pos + 1]) != Form::None) return true;
    return false;
}

std::uint64_t bn_max_file_bytes(std::uint64_t max_image_bytes) {
    constexpr std::uint64_t kRecordOverhead = 7 + 2;  // long-form header, check pair
    const std::uint64_t records = sectors_for(max_image_bytes) + 2;
    return 8 + round_up_to_sector(max_image_bytes) + kSectorSize + kBnMaxHeaderData +
           records * kRecordOverhead;
}

Result<DecodedBn> decode_bn(std::span<const std::uint8_t> file, const BnDecodeOptions& options,
                            BnDiagnostics* diagnostics) {
    try {
        return decode(file, options, diagnostics);
    } catch (const std::bad_alloc&) {
        return Result<DecodedBn>::failure(fault::kNoMemory);
    }
}

}  // namespace kadexa::files
