// The record's bytes: "KDXJ", a version, the fields little-endian, every sector with its
// lengths, and a CRC-32 over all before it. Lengths are checked against what is left before
// anything is allocated, so a damaged file never costs more memory than its own size.
#include "core/commands/journal_record.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kadexa::commands {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic{'K', 'D', 'X', 'J'};
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 4 + 2 + 1 + 1 + 4 + 8 + 4 + 1 + 4 + 4;  // serial length last
constexpr std::size_t kSectorHeaderBytes = 4 + 1 + 4 + 4;
constexpr std::size_t kCheckBytes = 4;

std::array<std::uint32_t, 256> crc_table() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    static const std::array<std::uint32_t, 256> table = crc_table();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const std::uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class Writer {
public:
    std::vector<std::uint8_t> out;
    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v) { le(v, 2); }
    void u32(std::uint32_t v) { le(v, 4); }
    void u64(std::uint64_t v) { le(v, 8); }
    void bytes(std::span<const std::uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); }

private:
    void le(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
    bool has(std::size_t n) const { return n <= b_.size() - at_; }
    std::uint8_t u8() { return static_cast<std::uint8_t>(le(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(le(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(le(4)); }
    std::uint64_t u64() { return le(8); }
    std::span<const std::uint8_t> take(std::size_t n) {
        const auto s = b_.subspan(at_, n);
        at_ += n;
        return s;
    }

private:
    std::uint64_t le(int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= std::uint64_t{b_[at_ + static_cast<std::size_t>(i)]} << (8 * i);
        at_ += static_cast<std::size_t>(n);
        return v;
    }
    std::span<const std::uint8_t> b_;
    std::size_t at_ = 0;
};

bool known_job(std::uint8_t v) {
    return v >= static_cast<std::uint8_t>(JournalJob::Install) &&
           v <= static_cast<std::uint8_t>(JournalJob::Recovery);
}

bool known_role(std::uint8_t v) {
    return v >= static_cast<std::uint8_t>(SectorRole::Catalogue) &&
           v <= static_cast<std::uint8_t>(SectorRole::Overwritten);
}

Result<JournalRecord> damaged(std::string_view why) {
    return Result<JournalRecord>::failure(why);
}

}  // namespace

std::string_view job_name(JournalJob job) {
    switch (job) {
        case JournalJob::Install:
            return "install";
        case JournalJob::Remove:
            return "remove";
        case JournalJob::BundleInstall:
            return "bundle install";
        case JournalJob::Compaction:
            return "compaction";
        case JournalJob::DownloadProgram:
            return "download install";
        case JournalJob::AutoUpdate:
            return "auto-update";
        case JournalJob::BmwInstall:
            return "BMW install";
        case JournalJob::Logo:
            return "logo";
        case JournalJob::Conversion:
            return "conversion";
        case JournalJob::Format:
            return "format";
        case JournalJob::CatalogueBlank:
            return "catalogue blanking";
        case JournalJob::Recovery:
            return "recovery";
    }
    return "write job";
}

std::size_t max_record_bytes() {
    return kHeaderBytes + kMaxSerialBytes +
           kMaxJournalSectors * (kSectorHeaderBytes + 2 * kMaxSectorBytes) + kCheckBytes;
}

std::vector<std::uint8_t> encode_record(const JournalRecord& r) {
    Writer w;
    w.bytes(kMagic);
    w.u16(kVersion);
    w.u8(static_cast<std::uint8_t>(r.job));
    w.u8(r.generation);
    w.u32(r.card_sectors);
    w.u64(static_cast<std::uint64_t>(r.started));
    w.u32(r.steps_done);
    w.u8(r.data_done ? 1 : 0);
    w.u32(static_cast<std::uint32_t>(r.sectors.size()));
    w.u32(static_cast<std::uint32_t>(r.serial.size()));
    w.bytes({reinterpret_cast<const std::uint8_t*>(r.serial.data()), r.serial.size()});
    for (const JournalSector& s : r.sectors) {
        w.u32(s.sector);
        w.u8(static_cast<std::uint8_t>(s.role));
        w.u32(static_cast<std::uint32_t>(s.before.size()));
        w.u32(static_cast<std::uint32_t>(s.after.size()));
        w.bytes(s.before);
        w.bytes(s.after);
    }
    w.u32(crc32(w.out));
    return std::move(w.out);
}

Result<JournalRecord> decode_record(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > max_record_bytes()) return damaged("the record is larger than any record");
    if (bytes.size() < kHeaderBytes + kCheckBytes) return damaged("the record is cut short");
    const auto body = bytes.first(bytes.size() - kCheckBytes);
    Reader check(bytes.last(kCheckBytes));
    if (check.u32() != crc32(body)) return damaged("the record's check value differs");
    Reader r(body);
    const auto magic = r.take(kMagic.size());
    if (!std::equal(magic.begin(), magic.end(), kMagic.begin())) return damaged("not a record");
    if (r.u16() != kVersion) return damaged("the record is of another version");
    JournalRecord out;
    const std::uint8_t job = r.u8();
    if (!known_job(job)) return damaged("the record names no known job");
    out.job = static_cast<JournalJob>(job);
    out.generation = r.u8();
    out.card_sectors = r.u32();
    out.started = static_cast<std::int64_t>(r.u64());
    out.steps_done = r.u32();
    const std::uint8_t data_done = r.u8();
    if (data_done > 1) return damaged("the record's step mark is not a mark");
    out.data_done = data_done == 1;
    const std::uint32_t count = r.u32();
    const std::uint32_t serial = r.u32();
    if (count > kMaxJournalSectors || serial > kMaxSerialBytes || !r.has(serial))
        return damaged("the record's counts are out of bounds");
    const auto text = r.take(serial);
    out.serial.assign(text.begin(), text.end());
    // Each sector needs at least its header: a count the bytes cannot hold is refused before
    // any room is taken for it.
    if (!r.has(std::size_t{count} * kSectorHeaderBytes)) return damaged("the record is cut short");
    out.sectors.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!r.has(kSectorHeaderBytes)) return damaged("the record is cut short");
        JournalSector s;
        s.sector = r.u32();
        const std::uint8_t role = r.u8();
        const std::uint32_t before = r.u32();
        const std::uint32_t after = r.u32();
        if (!known_role(role)) return damaged("the record names no known sector role");
        if (before > kMaxSectorBytes || after > kMaxSectorBytes)
            return damaged("the record's counts are out of bounds");
        if (!r.has(std::size_t{before} + after)) return damaged("the record is cut short");
        s.role = static_cast<SectorRole>(role);
        const auto b = r.take(before);
        s.before.assign(b.begin(), b.end());
        const auto a = r.take(after);
        s.after.assign(a.begin(), a.end());
        out.sectors.push_back(std::move(s));
    }
    if (r.has(1)) return damaged("the record has bytes after its end");
    return Result<JournalRecord>::success(std::move(out));
}

}  // namespace kadexa::commands
