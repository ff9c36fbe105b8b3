// The start-up sets: a 5 x 7 dot font for the product name, the serial ranges, the chime.
#include "core/factory/startup_set.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace kadexa::factory {

namespace {

// Both ends are inclusive and compared as text. That follows numeric order only while serials have
// the same form as the table: two-digit groups, single spaces and upper-case hexadecimal.
struct SerialRange {
    std::string_view from, to;
    int set;
};

// Compared in this order; the first range holding the serial wins.
constexpr std::array<SerialRange, 5> kRanges{{
    {"00 01 80 00", "00 01 9F FF", 1},
    {"00 03 00 00", "00 03 0F FF", 2},
    {"00 03 F4 80", "00 03 F4 FF", 1},
    {"00 03 F4 00", "00 03 F4 7F", 2},
    {"00 03 10 00", "00 03 1F FF", 2},
}};

// Rows of five dots, the highest bit on the left.
using Glyph = std::array<std::uint8_t, 7>;
constexpr Glyph kK{0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11};
constexpr Glyph kA{0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
constexpr Glyph kD{0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E};
constexpr Glyph kE{0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
constexpr Glyph kX{0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11};
constexpr std::array<const Glyph*, 6> kName{&kK, &kA, &kD, &kE, &kX, &kA};

constexpr std::size_t kDot = 16;            // each font dot is 16 x 16 pixels
constexpr std::size_t kAdvance = 6 * kDot;  // five dots and a gap
constexpr std::uint16_t kWhite = 0xFFFF;
constexpr std::array<std::uint16_t, 2> kBackground{0x0010, 0x0320};  // dark blue, dark green

// Writes the low byte first and does not check bounds, so the caller must leave two bytes of room
// at the offset.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

// Tells whether a pixel belongs to a lit dot of the centred name. The width is 6 x 96 - 16 = 560,
// leaving out the gap after the last letter. The picture must be at least 560 x 112, or the
// unsigned margins would wrap.
bool name_dot(std::size_t x, std::size_t y) {
    const std::size_t width = kName.size() * kAdvance - kDot;
    const std::size_t left = (kPictureWidth - width) / 2, top = (kPictureHeight - 7 * kDot) / 2;
    if (x < left || y < top || x >= left + width || y >= top + 7 * kDot) return false;
    // Each letter spans six dot columns, the sixth being the gap. A pixel 100 to the right of the
    // name's left edge is in letter 1, column (100 mod 96) / 16 = 0.
    const std::size_t letter = (x - left) / kAdvance, column = (x - left) % kAdvance / kDot;
    if (column >= 5) return false;
    return ((*kName[letter])[(y - top) / kDot] >> (4 - column) & 1) != 0;
}

// The set number indexes the background table as n - 1, so it must be 1 or 2; make_startup_set
// checks this before calling.
void draw_picture(std::vector<std::uint8_t>& set, int n) {
    const std::uint16_t background = kBackground[static_cast<std::size_t>(n - 1)];
    for (std::size_t y = 0; y < kPictureHeight; ++y)
        for (std::size_t x = 0; x < kPictureWidth; ++x)
            put16(set, (y * kPictureWidth + x) * 2, name_dot(x, y) ? kWhite : background);
}

// A RIFF WAVE file of exactly kSoundBytes: two fading notes, a different pair per set.
void write_sound(std::vector<std::uint8_t>& set, int n) {
    // The header takes 44 bytes and the samples fill the rest of the sound area, so the sizes
    // written below must agree with this split.
    const std::size_t at = kSoundOffset, data = kSoundBytes - 44;
    // The array reference accepts four-character literals only; their closing zero is not copied.
    const auto text = [&](std::size_t o, const char(&s)[5]) {
        for (std::size_t i = 0; i < 4; ++i) set[at + o + i] = static_cast<std::uint8_t>(s[i]);
    };
    text(0, "RIFF");
    // The RIFF size leaves out its own eight leading bytes, the tag and this field.
    put32(set, at + 4, kSoundBytes - 8);
    text(8, "WAVE");
    text(12, "fmt ");
    put32(set, at + 16, 16);
    put16(set, at + 20, 1);  // PCM
    put16(set, at + 22, 1);  // one channel
    put32(set, at + 24, kSoundRate);
    // Bytes per second: one channel of two-byte samples. The next two fields give the same two
    // bytes per frame and 16 bits per sample.
    put32(set, at + 28, kSoundRate * 2);
    put16(set, at + 32, 2);
    put16(set, at + 34, 16);
    text(36, "data");
    put32(set, at + 40, data);
    const std::size_t samples = data / 2, half = samples / 2;
    const double first = n == 1 ? 659.25 : 523.25, second = n == 1 ? 987.77 : 783.99;
    for (std::size_t i = 0; i < samples; ++i) {
        // The time restarts at the half, so the second note begins at full strength and at phase
        // zero instead of carrying on the first one's fade.
        const std::size_t k = i < half ? i : i - half;
        const double t = static_cast<double>(k) / kSoundRate;
        const double f = i < half ? first : second;
        // The peak of 12000 stays well inside a signed 16-bit sample, and the fade leaves about 5
        // percent after one second.
        const double v = 12000.0 * std::exp(-3.0 * t) * std::sin(2 * std::numbers::pi * f * t);
        put16(set, at + 44 + i * 2,
              static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
    }
}

}  // namespace

std::optional<int> startup_set_for_serial(std::string_view serial_text) {
    for (const SerialRange& r : kRanges)
        if (serial_text >= r.from && serial_text <= r.to) return r.set;
    return std::nullopt;
}

std::vector<std::uint8_t> make_startup_set(int n) {
    // Bytes that neither the picture nor the sound writes keep the value 0xFF.
    std::vector<std::uint8_t> set(kStartupSetBytes, 0xFF);
    // Any other number yields an empty vector, which callers must tell apart from a full set.
    if (n != 1 && n != 2) return {};
    draw_picture(set, n);
    write_sound(set, n);
    return set;
}

std::string startup_set_file(int n) {
    return "Startup_Logo_" + std::to_string(n) + ".bin";
}

std::optional<std::vector<std::uint8_t>> read_startup_set_file(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // The exact size is required before anything is allocated, so a shorter or longer file is
    // refused, as is one whose size cannot be read.
    if (ec || size != kStartupSetBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> set(kStartupSetBytes);
    in.read(reinterpret_cast<char*>(set.data()), static_cast<std::streamsize>(set.size()));
    // The file may change after its size was taken, so a short read is refused as well.
    if (!in || in.gcount() != static_cast<std::streamsize>(set.size())) return std::nullopt;
    return set;
}

std::vector<std::uint8_t> in_whole_sectors(std::vector<std::uint8_t> set) {
    // Rounds up to a multiple of 65536: 65537 bytes become 131072, while an exact multiple or an
    // empty set keeps its size.
    set.resize((set.size() + 65535) / 65536 * 65536, 0xFF);
    return set;
}

std::uint16_t picture_pixel(const std::vector<std::uint8_t>& set, std::size_t x, std::size_t y) {
    const std::size_t at = (y * kPictureWidth + x) * 2;
    // The column needs its own test, since an x past the width would otherwise read from a
    // following row. The 0 returned here looks the same as a stored pixel of value 0.
    if (x >= kPictureWidth || y >= kPictureHeight || at + 1 >= set.size()) return 0;
    return static_cast<std::uint16_t>(set[at] | set[at + 1] << 8);
}

}  // namespace kadexa::factory
