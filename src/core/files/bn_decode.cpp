#include "core/files/bn_decode.h"

#include <algorithm>
#include <future>
#include <new>
#include <optional>
#include <system_error>

#include "core/app/check_values.h"
#include "core/files/bn_key.h"
#include "core/files/bn_record_walk.h"
#include "core/files/sector.h"

namespace kadexa::files {

namespace {

// Below this the second thread costs more than it saves.
constexpr std::uint64_t kParallelCheckBytes = std::uint64_t{1} << 20;

// Decodes stored bytes into the image. Bytes appended are written once, never filled first;
// only a gap the records skip is filled blank.
void store(std::vector<std::uint8_t>& image, const BnPlaced& r) {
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
std::optional<std::uint16_t> check_from_records(const std::vector<BnPlaced>& records,
                                                std::uint64_t length) {
    ImageCheck check;
    std::uint64_t at = 0;
    std::array<std::uint8_t, 4096> plain{};
    for (const BnPlaced& r : records) {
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
    std::vector<BnPlaced> placed;
    auto walked = walk_bn_records(
        [file](std::uint64_t at) { return file.subspan(static_cast<std::size_t>(at)); },
        file.size(), options, diagnostics,
        [&placed](const BnPlaced& r, const BnWalk&) {
            placed.push_back(r);
            return true;
        });
    if (!walked.ok()) return R::failure(walked.fault());
    const BnWalk& w = walked.value();
    const std::uint64_t length = w.length;

    // The check value runs on its own thread beside the stores when one header announced
    // the image and its records follow each other; otherwise over the image afterwards.
    std::future<std::optional<std::uint16_t>> beside;
    if (w.headers == 1 && length >= kParallelCheckBytes) {
        try {
            beside = std::async(std::launch::async, check_from_records, std::cref(placed), length);
        } catch (const std::system_error&) {
            // No thread to be had: the check runs afterwards instead.
        }
    }
    // The image's final size is known now: taken once, it never moves while it fills. Only
    // records that place bytes count: one past every announced sector (a far sector number
    // before the header) places none and must not size the image, nor may the caller's
    // bound be passed.
    std::uint64_t final_size = std::max(length, (std::uint64_t{w.last_sector} + 1) * kSectorSize);
    for (const BnPlaced& r : placed)
        if (const std::size_t n = placed_size(r); n > 0)
            final_size = std::max(final_size, r.at + n);
    const std::uint64_t bound = (options.max_image_bytes / kSectorSize + 1) * kSectorSize;
    image.reserve(static_cast<std::size_t>(std::min(final_size, bound)));
    for (const BnPlaced& r : placed) store(image, r);
    // Bytes no sector record wrote are the blank sectors the header appended.
    if (image.size() < length) image.resize(static_cast<std::size_t>(length), kBlankByte);
    std::optional<std::uint16_t> check = beside.valid() ? beside.get() : std::nullopt;
    if (!check) check = image_check_value(std::span(image).first(static_cast<std::size_t>(length)));
    if (*check != w.expected_check) return R::failure(fault::kBnImageCheck);
    image.resize((std::size_t{w.last_sector} + 1) * kSectorSize, kBlankByte);

    auto block = read_bn_catalogue(w.catalogue, options.code_page);
    if (!block.ok()) return R::failure(block.fault());
    out.catalogue = std::move(block).value();
    out.software_id = w.software_id;
    out.check_value = w.expected_check;
    out.image_length = length;
    return R::success(std::move(out));
}

}  // namespace

Result<DecodedBn> decode_bn(std::span<const std::uint8_t> file, const BnDecodeOptions& options,
                            BnDiagnostics* diagnostics) {
    try {
        return decode(file, options, diagnostics);
    } catch (const std::bad_alloc&) {
        return Result<DecodedBn>::failure(fault::kNoMemory);
    }
}

}  // namespace kadexa::files
