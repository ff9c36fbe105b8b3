/*
 * Writes a flash image as a .bn file: a header record, records for the sectors that need one, and
 * a last record with sector 1, the catalogue. The header carries a check value over the whole
 * image, so its room is reserved first and filled at the end, while the value may be computed on a
 * second thread. BnRecordWriter holds the key state that moves on from record to record, and
 * put_record gives all of them the same framing.
 */
#include "core/files/bn_encode.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <new>
#include <system_error>

#include "core/app/check_values.h"
#include "core/files/bn_key.h"
#include "core/files/bn_record_writer.h"
#include "core/files/sector.h"

namespace kadexa::files {

namespace {

constexpr std::size_t kCheckedHeaderBytes = 6;  // the header record is short form
constexpr std::size_t kHeaderData = kBnHeaderRecordBytes - 8;
// Below this the second thread costs more than it saves.
constexpr std::uint64_t kParallelCheckBytes = std::uint64_t{1} << 20;

// Appends the header in clear, the scrambled data and two check bytes. The pair is taken over the
// data as stored, not the plain data, plus the first six header bytes; in a seven-byte header the
// last byte is therefore outside it.
void put_record(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> header,
                std::uint8_t key, std::span<const std::uint8_t> plain) {
    out.insert(out.end(), header.begin(), header.end());
    const std::size_t data_at = out.size();
    out.resize(data_at + plain.size());
    // Taken after the resize and used up before the push_backs, either of which may move the
    // buffer.
    std::uint8_t* stored = out.data() + data_at;
    scramble_run(plain.data(), stored, plain.size(), key);
    CheckPair check = check_pair(std::span<const std::uint8_t>(stored, plain.size()));
    check.add(header.first(kCheckedHeaderBytes));
    out.push_back(check.sum);
    out.push_back(check.xr);
}

// Built once on first use and kept until the program ends, so spans over it stay valid.
const std::vector<std::uint8_t>& blank_sector() {
    static const std::vector<std::uint8_t> blank(kSectorSize, kBlankByte);
    return blank;
}

bool is_blank(std::span<const std::uint8_t> sector) {
    return std::memcmp(sector.data(), blank_sector().data(), sector.size()) == 0;
}

Result<std::vector<std::uint8_t>> encode(std::span<const std::uint8_t> image,
                                         const std::array<std::uint8_t, 8>& identification,
                                         const RandomSource& random) {
    using R = Result<std::vector<std::uint8_t>>;
    const std::uint64_t size = image.size();
    if (!bn_image_size_ok(size)) return R::failure(fault::kBnImageLength);
    const std::size_t n = image.size() / kSectorSize;
    auto sector = [&](std::size_t j) { return image.subspan(j * kSectorSize, kSectorSize); };

    // The check value goes into the header record, which comes first: it runs on its own
    // thread while the sector records are written after room kept for the header.
    const auto image_check = [image, sector] {
        // Sector 1 is counted as blank because the sector records never carry its content. The
        // reader checks the image rebuilt from those records, so a value over the real sector 1
        // would not match.
        ImageCheck check;
        check.add(sector(0));
        check.add_repeated(kBlankByte, kSectorSize);
        check.add(image.subspan(2 * kSectorSize));
        return check.value();
    };
    // The task reaches the image parameter through a reference inside the sector lambda. A future
    // from std::async waits in its destructor, so even when an exception leaves this function the
    // thread ends before that parameter does.
    std::future<std::uint16_t> beside;
    if (size >= kParallelCheckBytes) {
        try {
            beside = std::async(std::launch::async, image_check);
        } catch (const std::system_error&) {
            // No thread to be had: the check runs here instead.
        }
    }

    std::vector<std::uint8_t> out;
    // The framing of a sector takes at most 9 bytes, 7 of header and 2 of check, so 16 leave some
    // to spare.
    out.reserve(static_cast<std::size_t>(size) + n * 16 + 256);
    BnRecordWriter records(random);
    out.resize(kBnHeaderRecordBytes);
    for (std::size_t j = 0; j < n; ++j) records.sector(out, j, n, sector(j));
    records.catalogue(out, sector(1));

    const std::uint16_t check_value = beside.valid() ? beside.get() : image_check();
    const auto header = records.header(size, check_value, identification);
    std::copy(header.begin(), header.end(), out.begin());
    return R::success(std::move(out));
}

}  // namespace

BnRecordWriter::BnRecordWriter(const RandomSource& random) : random_(random) {
    r_ = 1 + random_() % 6;
    k_ = 1 + random_() % 14;
    // Drawn before the first next(), so the header record can be built last and still use the
    // first key.
    header_key_ = key();
}

std::uint8_t BnRecordWriter::key() const {
    return make_key(r_, k_);
}

// A key whose r and k both differ from the current one's, drawn without retrying.
void BnRecordWriter::next() {
    // The added step runs from 1 to 5 round a ring of 6, so it cannot come back to the start: from
    // 3 the results are 4, 5, 6, 1 or 2. The next line does the same with steps of 1 to 13 round
    // 14.
    r_ = 1 + (r_ + random_() % 5) % 6;
    k_ = 1 + (k_ + random_() % 13) % 14;
}

void BnRecordWriter::sector(std::vector<std::uint8_t>& out, std::size_t j, std::size_t n,
                            std::span<const std::uint8_t> data) {
    // The last sector is written even when blank, as the reader takes the size of the image from
    // the last sector record.
    const bool last = j == n - 1;
    if (j == 1 && !last) return;
    // The reader fills gaps between records with the blank byte, so nothing is lost. No key is
    // drawn for a sector left out.
    if (!last && is_blank(data)) return;
    next();
    // Sector 1 travels in the catalogue record; as the last sector it is written blank.
    if (j == 1) data = blank_sector();
    // A number up to 255 fits the short header; above that it takes two bytes, high one first, so
    // sector 300 is written as 0x01, 0x2C.
    if (j < 256) {
        const std::array<std::uint8_t, 6> h{0xD1,  0x2E, static_cast<std::uint8_t>(j),
                                            key(), 0xFF, 0xFF};
        put_record(out, h, key(), data);
    } else {
        const std::array<std::uint8_t, 7> h{
            0xD1, 0x2F, static_cast<std::uint8_t>(j >> 8), static_cast<std::uint8_t>(j), key(),
            0xFF, 0xFF};
        put_record(out, h, key(), data);
    }
}

void BnRecordWriter::catalogue(std::vector<std::uint8_t>& out,
                               std::span<const std::uint8_t> sector1) {
    next();
    const std::array<std::uint8_t, 6> h{0xD9, 0x26, 0x00, key(), 0xFF, 0xFF};
    put_record(out, h, key(), sector1);
}

std::array<std::uint8_t, kBnHeaderRecordBytes> BnRecordWriter::header(
    std::uint64_t image_bytes, std::uint16_t check_value,
    const std::array<std::uint8_t, 8>& identification) const {
    std::array<std::uint8_t, kHeaderData> data{};
    // Stored as length minus 1 so that the largest image, 2^32 bytes, still fits 32 bits. A length
    // of 0x20000 becomes 00 01 FF FF.
    const std::uint64_t last_byte = image_bytes - 1;
    for (int i = 0; i < 4; ++i) data[i] = static_cast<std::uint8_t>(last_byte >> (24 - 8 * i));
    data[4] = static_cast<std::uint8_t>(check_value >> 8);
    data[5] = static_cast<std::uint8_t>(check_value);
    std::copy(identification.begin(), identification.end(), data.begin() + 6);
    const std::array<std::uint8_t, 6> h{0xD0, 0x2F, 0x00, header_key_, 0x00, kHeaderData - 1};
    std::vector<std::uint8_t> record;
    put_record(record, h, header_key_, data);
    std::array<std::uint8_t, kBnHeaderRecordBytes> out{};
    std::copy(record.begin(), record.end(), out.begin());
    return out;
}

bool bn_image_size_ok(std::uint64_t bytes) {
    // Two sectors are the least because encode() reads sector 1 for the catalogue record.
    return bytes % kSectorSize == 0 && bytes >= 2 * kSectorSize &&
           bytes <= (std::uint64_t{1} << 32);
}

Result<std::vector<std::uint8_t>> encode_bn(std::span<const std::uint8_t> image,
                                            const std::array<std::uint8_t, 8>& identification,
                                            const RandomSource& random) {
    try {
        return encode(image, identification, random);
    } catch (const std::bad_alloc&) {
        return Result<std::vector<std::uint8_t>>::failure(fault::kNoMemory);
    }
}

}  // namespace kadexa::files
