// The streamed .bn codec: the record walk and record writer of the whole-buffer codec, fed
// chunk by chunk from the input and written straight to an AtomicFile.
#include "core/files/bn_file_codec.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/app/atomic_file.h"
#include "core/app/check_values.h"
#include "core/files/bn_encode.h"
#include "core/files/bn_key.h"
#include "core/files/bn_record_walk.h"
#include "core/files/bn_record_writer.h"
#include "core/files/sector.h"

namespace kadexa::files {

namespace {

// Decoding lets walk_bn_records pull bytes through ChunkedInput and hand its sector records to
// SequentialImage, which fills gaps, unscrambles and checks on the way to the AtomicFile. That
// output only moves forward, so a file that would need earlier bytes rewritten goes to
// decode_whole instead. Encoding reads whole sectors, passes them through BnRecordWriter and puts
// the header record in last, because its check value covers the whole image. Both streamed paths
// commit as their final step, so an earlier return leaves the target as it was.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

const std::vector<std::uint8_t>& blank_sector() {
    static const std::vector<std::uint8_t> blank(kSectorSize, kBlankByte);
    return blank;
}

// The input seen through a window that slides over it one chunk at a time.
class ChunkedInput {
public:
    ChunkedInput(InputFile& in, std::uint64_t size) : in_(in), size_(size), buf_(kChunkBytes) {}

    // The bytes from `at` on: the next kBnRecordMaxBytes of them, or up to the end.
    std::span<const std::uint8_t> window(std::uint64_t at) {
        // The end is clamped to the file size, so a short window near the end counts as complete
        // and causes no refill. `at` must not exceed size_, or the subtraction in refill would
        // wrap; the walk keeps to this because it advances only over bytes it was shown.
        const std::uint64_t want_end = std::min(size_, at + kBnRecordMaxBytes);
        if (at < at_ || want_end > at_ + len_) refill(at);
        const std::size_t from = static_cast<std::size_t>(at - at_);
        return std::span<const std::uint8_t>(buf_).subspan(from, len_ - from);
    }
    bool stopped() const { return stopped_; }
    // Only the address is kept, so the function must outlive this object.
    void stop_when(const StopAsked& stop) { stop_ = &stop; }

private:
    void refill(std::uint64_t at) {
        // The question is put once per refill, not per record, and the answer sticks: later
        // windows never read again.
        if (stop_ && *stop_ && (*stop_)()) stopped_ = true;
        const std::uint64_t end = at_ + len_;
        if (at >= at_ && at <= end) {
            const std::size_t keep = static_cast<std::size_t>(end - at);
            // The unread tail moves to the front so that a record crossing a chunk boundary stays
            // contiguous. With 1,048,576 bytes held from 0 and `at` 1,000,000, the last 48,576 are
            // kept and up to 1,000,000 new ones follow them.
            std::copy_n(buf_.begin() + static_cast<std::ptrdiff_t>(at - at_), keep, buf_.begin());
            len_ = keep;
        } else {
            len_ = 0;
        }
        at_ = at;
        // A stop asked for, or a failed read, ends the window: the walk finds the file cut.
        if (stopped_ || !in_.ok()) return;
        const std::size_t room = static_cast<std::size_t>(
            std::min<std::uint64_t>(buf_.size() - len_, size_ - at_ - len_));
        len_ += in_.read_at(at_ + len_, std::span(buf_).subspan(len_, room));
    }

    InputFile& in_;
    std::uint64_t size_;
    std::vector<std::uint8_t> buf_;
    std::uint64_t at_ = 0;
    std::size_t len_ = 0;
    const StopAsked* stop_ = nullptr;
    bool stopped_ = false;
};

// The image written in order as the sector records come, with its check value built up over
// the first `length` bytes the way decode_bn's is.
class SequentialImage {
public:
    explicit SequentialImage(AtomicFile& out) : out_(out), plain_(kSectorSize) {}

    // False when the record goes back over bytes already written.
    bool put(const BnPlaced& r, std::uint64_t length) {
        const std::size_t n = placed_size(r);
        // A record wholly past its cap places nothing, so it passes before the order test and
        // cannot force the in-memory decode.
        if (n == 0) return true;
        if (r.at < written_) return false;
        // Sectors without a record are written as blanks here, since the output has no way to
        // leave a hole and return to it.
        blank_to(r.at);
        unscramble_run(r.stored.data(), plain_.data(), n, r.key);
        out_.write(std::span(plain_).first(n));
        written_ = r.at + n;
        // Once the check has covered `length` bytes, later data is still written but no longer
        // summed. checked_ stays put here, so check_value can still add any blank gap that lies
        // before `length`.
        if (checked_all_ || r.at >= length) {
            checked_all_ = true;
            return true;
        }
        // The gap since the last checked byte enters the sum as blanks, matching what blank_to
        // wrote.
        check_.add_repeated(kBlankByte, r.at - checked_);
        const std::size_t used =
            static_cast<std::size_t>(std::min<std::uint64_t>(n, length - r.at));
        // Only the part below `length` counts. With length 100,000 and a full sector at 65,536,
        // 34,464 bytes are added and the other 31,072 are only written.
        check_.add(std::span(plain_).first(used));
        checked_ = r.at + used;
        if (used < n) checked_all_ = true;
        return true;
    }
    std::uint16_t check_value(std::uint64_t length) {
        // Blanks up to `length` complete the sum without advancing checked_, so call this once,
        // after the last record; a second call could add them again.
        check_.add_repeated(kBlankByte, length > checked_ ? length - checked_ : 0);
        return check_.value();
    }
    void blank_to(std::uint64_t end) {
        while (written_ < end) {
            const std::size_t step =
                static_cast<std::size_t>(std::min<std::uint64_t>(kSectorSize, end - written_));
            out_.write(std::span(blank_sector()).first(step));
            written_ += step;
        }
    }

private:
    AtomicFile& out_;
    std::vector<std::uint8_t> plain_;
    std::uint64_t written_ = 0;
    ImageCheck check_;
    std::uint64_t checked_ = 0;
    bool checked_all_ = false;
};

// Shared by both decode paths, so that they fill the result alike.
void take_decoded(BnFileResult& r, const std::array<std::uint8_t, 8>& id, std::uint16_t check,
                  std::uint64_t length, CatalogueBlock catalogue) {
    r.software_id = id;
    r.check_value = check;
    r.image_length = length;
    r.catalogue = std::move(catalogue);
}

// The whole file read and decoded in memory, for the files the stream cannot take.
BnFileResult decode_whole(InputFile& in, std::uint64_t size, const std::string& target,
                          const BnDecodeOptions& options) {
    BnFileResult r;
    std::vector<std::uint8_t> file(static_cast<std::size_t>(size));
    // A short read shrinks the buffer, so decode_bn sees only bytes that were really read.
    file.resize(in.read_at(0, file));
    if (!in.ok()) {
        r.read_error = in.error();
        return r;
    }
    auto decoded = decode_bn(file, options);
    if (!decoded.ok()) {
        r.fault = decoded.fault();
        return r;
    }
    r.write_error = write_file_atomically(target, decoded->image);
    r.image_bytes = decoded->image.size();
    take_decoded(r, decoded->software_id, decoded->check_value, decoded->image_length,
                 std::move(decoded->catalogue));
    return r;
}

BnFileResult decode_streamed(InputFile& in, std::uint64_t size, const std::string& target,
                             const BnDecodeOptions& options, const StopAsked& stop) {
    BnFileResult r;
    ChunkedInput input(in, size);
    input.stop_when(stop);
    AtomicFile out(target);
    SequentialImage image(out);
    bool in_order = true;
    auto walked = walk_bn_records(
        [&input](std::uint64_t at) { return input.window(at); }, size, options, nullptr,
        [&](const BnPlaced& record, const BnWalk& so_far) {
            // A second header record changes the length after bytes have already been checked
            // against the first, so it ends the stream just as a backward record does.
            in_order = so_far.headers <= 1 && image.put(record, so_far.length);
            return in_order;
        });
    // The read error and the stop come before the walk's fault, because either one cuts the window
    // short and the walk then reports a framing fault that says nothing about the file.
    if (!in.ok()) {
        r.read_error = in.error();
        return r;
    }
    if (input.stopped()) {
        r.stopped = true;
        return r;
    }
    if (!walked.ok()) {
        r.fault = walked.fault();
        return r;
    }
    const BnWalk& w = walked.value();
    // The header count is tested again because a second header after the last sector record never
    // reaches the callback. The partial output is dropped before decode_whole writes the same
    // target.
    if (!in_order || w.headers > 1) {
        out.discard();
        return decode_whole(in, size, target, options);
    }
    if (image.check_value(w.length) != w.expected_check) {
        r.fault = fault::kBnImageCheck;
        return r;
    }
    auto block = read_bn_catalogue(w.catalogue, options.code_page);
    if (!block.ok()) {
        r.fault = block.fault();
        return r;
    }
    // The image ends at the last sector record's sector; bytes no record wrote are blank.
    r.image_bytes = (std::uint64_t{w.last_sector} + 1) * kSectorSize;
    // This pads a last record shorter than its sector. With last_sector 5 the image is 6 * 65,536
    // = 393,216 bytes.
    image.blank_to(r.image_bytes);
    take_decoded(r, w.software_id, w.expected_check, w.length, std::move(block).value());
    // The last chance to stop, for what was asked after the final refill; past this the target is
    // replaced.
    if (stop && stop()) {
        r.stopped = true;
        return r;
    }
    if (!out.commit()) r.write_error = out.error();
    return r;
}

BnFileResult encode_streamed(InputFile& in, std::uint64_t size, const std::string& target,
                             const std::array<std::uint8_t, 8>& identification,
                             const RandomSource& random, const StopAsked& stop) {
    BnFileResult r;
    if (!bn_image_size_ok(size)) {
        r.fault = fault::kBnImageLength;
        return r;
    }
    const std::size_t n = static_cast<std::size_t>(size / kSectorSize);
    AtomicFile out(target);
    BnRecordWriter records(random);
    ImageCheck check;
    std::vector<std::uint8_t> chunk(kChunkBytes), sector1(kSectorSize), bytes;
    bytes.reserve(kChunkBytes + kSectorSize);
    // Room for the header record, which needs the check value of the whole image.
    bytes.resize(kBnHeaderRecordBytes);
    // Each pass takes 16 sectors, the last one what is left: 20 sectors go as 16 and 4. The chunk
    // must stay a whole number of sectors for this stepping to hold.
    for (std::size_t first = 0; first < n; first += kChunkBytes / kSectorSize) {
        if (stop && stop()) {
            r.stopped = true;
            return r;
        }
        const std::size_t count = std::min(kChunkBytes / kSectorSize, n - first);
        const std::span<std::uint8_t> sectors = std::span(chunk).first(count * kSectorSize);
        if (in.read_at(std::uint64_t{first} * kSectorSize, sectors) != sectors.size()) {
            // The file changed size under us: it no longer holds the sectors it did.
            r.read_error = in.ok() ? "the file became shorter while it was read" : in.error();
            return r;
        }
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t j = first + k;
            const auto sector = sectors.subspan(k * kSectorSize, kSectorSize);
            // Sector 1 is copied aside because the next pass overwrites the chunk, while the
            // catalogue record is written only after all the sectors.
            if (j == 1) std::copy(sector.begin(), sector.end(), sector1.begin());
            // The catalogue sector counts as blank in the check value, as a decoder sees it: its
            // bytes travel in the catalogue record, not in the image.
            check.add(j == 1 ? std::span<const std::uint8_t>(blank_sector()) : sector);
            records.sector(bytes, j, n, sector);
            if (bytes.size() >= kChunkBytes) {
                out.write(bytes);
                r.file_bytes += bytes.size();
                bytes.clear();
            }
        }
    }
    records.catalogue(bytes, sector1);
    out.write(bytes);
    r.file_bytes += bytes.size();
    // This overwrites the bytes reserved at the front. They are already in file_bytes, so the
    // header is not counted again.
    out.write_at(0, records.header(size, check.value(), identification));
    r.image_bytes = size;
    if (stop && stop()) {
        r.stopped = true;
        return r;
    }
    if (!out.commit()) r.write_error = out.error();
    return r;
}

// Gives the callers below an ordinary fault in place of a std::bad_alloc; whatever the run had
// gathered in its own result is lost.
BnFileResult no_memory() {
    BnFileResult r;
    r.fault = fault::kNoMemory;
    return r;
}

}  // namespace

BnFileResult decode_bn_file(InputFile& in, std::uint64_t size, const std::string& target,
                            const BnDecodeOptions& options, const StopAsked& stop) {
    try {
        return decode_streamed(in, size, target, options, stop);
    } catch (const std::bad_alloc&) {
        return no_memory();
    }
}

BnFileResult encode_bn_file(InputFile& in, std::uint64_t size, const std::string& target,
                            const std::array<std::uint8_t, 8>& identification,
                            const RandomSource& random, const StopAsked& stop) {
    try {
        return encode_streamed(in, size, target, identification, random, stop);
    } catch (const std::bad_alloc&) {
        return no_memory();
    }
}

}  // namespace kadexa::files
