/*
 * Turns the bytes of a bundle into a list of entries, and an entry into a catalogue record. One
 * cursor walks the layout from front to back: a 14-byte header, then for an entry a 10-byte
 * header, two paths and the data. The data are stepped over and just their position and length are
 * kept, so the bundle must stay readable for whoever needs them later. The fields have no index,
 * so the reads must keep the order of the layout.
 */
#include "core/files/bn2_bundle.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/files/sector.h"

namespace kadexa::files {

namespace {

constexpr std::string_view kMagic = "KorvBN2";
constexpr std::size_t kHeaderSize = 14;
constexpr std::size_t kEntryHeaderSize = 10;

// Sequential reads over a ByteReader, buffered so that paths can be read byte by byte.
class Cursor {
public:
    Cursor(const ByteReader& read, std::uint64_t size) : read_(read), size_(size) {}

    std::uint64_t position() const { return pos_; }
    // Cannot wrap below zero: byte() and skip() both refuse to move pos_ beyond size_.
    std::uint64_t left() const { return size_ - pos_; }

    bool bytes(std::span<std::uint8_t> out) {
        if (left() < out.size()) return false;
        for (std::uint8_t& b : out) b = *byte();
        return true;
    }
    std::optional<std::uint8_t> byte() {
        if (pos_ >= size_) return std::nullopt;
        // The buffer serves positions from buf_at_ up to buf_at_ + buf_len_. It starts empty, so
        // the first call fills it; after a skip() that leaves this window, the next call refills
        // at the new position, while a short skip goes on in the same buffer.
        if (pos_ < buf_at_ || pos_ >= buf_at_ + buf_len_) {
            buf_at_ = pos_;
            buf_len_ = read_(pos_, buf_);
            if (buf_len_ == 0) return std::nullopt;
        }
        return buf_[static_cast<std::size_t>(pos_++ - buf_at_)];
    }
    bool skip(std::uint64_t n) {
        // Compared with what is left rather than as pos_ + n, a sum that could wrap.
        if (left() < n) return false;
        pos_ += n;
        return true;
    }

private:
    // Held by reference, so the reader must outlive the cursor.
    const ByteReader& read_;
    std::uint64_t size_;
    std::uint64_t pos_ = 0;
    std::array<std::uint8_t, 4096> buf_{};
    std::uint64_t buf_at_ = 0;
    std::size_t buf_len_ = 0;
};

struct SplitPath {
    std::vector<std::string> levels;  // before the last "\"
    std::string last;
};

// A NUL-terminated path; empty levels (doubled or leading "\") are dropped.
std::optional<SplitPath> read_path(Cursor& in) {
    SplitPath p;
    for (;;) {
        const auto b = in.byte();
        if (!b) return std::nullopt;
        if (*b == 0) return p;
        if (*b == '\\') {
            if (!p.last.empty()) p.levels.push_back(std::move(p.last));
            // A moved-from string has no specified content, so it is emptied before the next level
            // is gathered.
            p.last.clear();
        } else {
            p.last.push_back(static_cast<char>(*b));
        }
    }
}

std::uint32_t be32(const std::uint8_t* b) {
    // The bytes are widened before the shift, so a first byte of 0x80 or more does not land in the
    // sign bit of an int. 00 01 00 00 gives 65536.
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

template <std::size_t N>
void copy_text(std::array<char, N>& to, std::string_view text, std::size_t max_chars) {
    to.fill(0);
    std::copy_n(text.begin(), std::min({text.size(), max_chars, N}), to.begin());
}

}  // namespace

Result<Bn2Bundle> parse_bn2(const ByteReader& read, std::uint64_t size, const std::string& path) {
    using R = Result<Bn2Bundle>;
    Cursor in(read, size);
    std::array<std::uint8_t, kHeaderSize> header{};
    // A file too short for the header counts as no bundle, not as a truncated one.
    if (!in.bytes(header) || std::memcmp(header.data(), kMagic.data(), kMagic.size()) != 0 ||
        header[7] != kBn2Version) {
        return R::failure(kBn2NotABundle);
    }
    Bn2Bundle bundle;
    std::copy_n(header.begin() + 10, 4, bundle.identification.begin());
    const std::size_t n = std::size_t{header[8]} << 8 | header[9];

    for (std::size_t g = 0; g < n; ++g) {
        std::array<std::uint8_t, kEntryHeaderSize> eh{};
        if (!in.bytes(eh)) return R::failure(kBn2Truncated);
        BN2DATA e;
        e.BundleFile = path;
        e.DataLength = be32(eh.data() + 2);
        e.EntryKind = eh[6];
        e.EntryTypeA = eh[7];
        e.EntryVersion = eh[8];
        e.EntryTypeB = eh[9];
        const auto target = read_path(in);
        const auto second = target ? read_path(in) : std::nullopt;
        // DataPos has 32 bits, so a data start beyond that is refused rather than cut. A failed
        // first path leaves second empty too, so one test covers both.
        if (!second || in.position() > UINT32_MAX) return R::failure(kBn2Truncated);
        e.EntryName = target->last;
        for (const std::string& level : target->levels) {
            if (!e.EntryDir.empty()) e.EntryDir += '\\';
            e.EntryDir += level;
        }
        e.EntryName2 = second->last;
        for (const std::string& level : second->levels) e.EntryDir2 += level + '\\';
        e.DataPos = static_cast<std::uint32_t>(in.position());
        // Must follow the taking of DataPos. A length that runs past the end fails the whole
        // bundle, including entries already read.
        if (!in.skip(e.DataLength)) return R::failure(kBn2Truncated);
        bundle.entries.push_back(std::move(e));
    }
    return R::success(std::move(bundle));
}

Result<Bn2Bundle> parse_bn2(std::span<const std::uint8_t> bytes, const std::string& path) {
    const ByteReader read = [bytes](std::uint64_t offset, std::span<std::uint8_t> out) {
        // Tested first, as the subtraction below would wrap for an offset past the end.
        if (offset >= bytes.size()) return std::size_t{0};
        const std::size_t n = std::min<std::size_t>(out.size(), bytes.size() - offset);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
        return n;
    };
    return parse_bn2(read, bytes.size(), path);
}

KDX_FatData bundle_catalogue_entry(const BN2DATA& entry) {
    KDX_FatData f;
    f.Kind = 4;
    f.BundleFile = entry.BundleFile;
    f.Attribute = entry.EntryTypeB;
    f.Info[127] = entry.EntryTypeA;
    copy_text(f.BundleText, entry.EntryName, f.BundleText.size() - 1);
    std::string_view rest = entry.EntryName;
    for (FatText* line : {&f.Name, &f.Version, &f.VersionExt}) {
        // "A\nB" gives Name "A", Version "B" and an empty VersionExt; a fourth line stays in
        // BundleText alone.
        const std::size_t lf = rest.find('\n');
        *line = catalogue::make_fat_text(rest.substr(0, lf));
        rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
    }
    copy_text(f.BundleDesc, entry.EntryDir, f.BundleDesc.size() - 1);
    // At most 96 characters go to Info[1] onwards and the closing zero to Info[97] at the latest,
    // so Info[127], set above, survives.
    const std::size_t desc = std::min<std::size_t>(entry.EntryDir.size(), 96);
    std::copy_n(entry.EntryDir.begin(), desc, f.Info.begin() + 1);
    f.Info[1 + desc] = 0;
    f.BundleVersion = entry.EntryVersion;
    f.BundlePos = entry.DataPos;
    f.BundlePosHigh = 0;
    f.BundleLength = entry.DataLength;
    f.Start = 0;
    f.Sectors = static_cast<std::uint32_t>(sectors_for(entry.DataLength));
    return f;
}

}  // namespace kadexa::files
