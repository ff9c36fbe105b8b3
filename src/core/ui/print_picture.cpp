// Encoding the screenshot layouts as JPEG.
#include "core/ui/print_picture.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace kadexa::ui {

namespace {

// The encoder's usual quality for a saved picture.
constexpr int kQuality = 90;

std::string lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative char values.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::uint8_t widen(unsigned value, unsigned bits) {
    // Repeats the top bits in the freed low bits so that full scale stays full: 5-bit 31 gives 248
    // | 7 = 255, and 16 gives 128 | 4 = 132.
    const unsigned v = value << (8 - bits);
    return static_cast<std::uint8_t>(v | (v >> bits));
}

// pixels must hold the full picture in the given format, as no size is passed to the encoder; both
// callers check or build that length first.
JpegResult encode(std::span<const std::uint8_t> pixels, int format, int subsampling) {
    using Handle = std::unique_ptr<void, decltype(&tjDestroy)>;
    const Handle tj(tjInitCompress(), &tjDestroy);
    if (!tj) return {.bytes = {}, .fault = "cannot start the JPEG encoder"};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A pitch of 0 means rows without padding. The library allocates out, so tjFree has to run on
    // success and failure alike.
    const int rc = tjCompress2(tj.get(), pixels.data(), kPictureWidth, 0, kPictureHeight, format,
                               &out, &size, subsampling, kQuality, 0);
    JpegResult result;
    if (rc == 0)
        result.bytes.assign(out, out + size);
    else
        result.fault = std::string("JPEG encoding failed: ") + tjGetErrorStr2(tj.get());
    tjFree(out);
    return result;
}

}  // namespace

PictureKind picture_kind(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    // Cutting off the directories first keeps their dots out of it: "a.raw4/shot" is None.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return PictureKind::None;
    const std::string ext = lower(name.substr(dot));
    if (ext == ".raw15") return PictureKind::Raw15;
    if (ext == ".raw4") return PictureKind::Raw4;
    return PictureKind::None;
}

JpegResult raw15_jpeg(std::span<const std::uint8_t> raw) {
    // The loop below reads up to byte 767999, so a shorter buffer must stop here.
    if (raw.size() < kRaw15PcBytes)
        return {.bytes = {},
                .fault = "holds " + std::to_string(raw.size()) + " bytes, less than a picture"};
    std::vector<std::uint8_t> rgb(std::size_t{kPictureWidth} * kPictureHeight * 3);
    for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
        // Low byte first: bytes 0x00, 0xF8 make 0xF800, whose top five bits are 31, giving pure
        // red 255, 0, 0.
        const unsigned v = raw[2 * i] | (unsigned{raw[2 * i + 1]} << 8);
        rgb[3 * i] = widen(v >> 11, 5);
        rgb[3 * i + 1] = widen((v >> 5) & 0x3F, 6);
        rgb[3 * i + 2] = widen(v & 0x1F, 5);
    }
    return encode(rgb, TJPF_RGB, TJSAMP_420);
}

JpegResult raw4_jpeg(std::span<const std::uint8_t> grey) {
    if (grey.size() < kRaw4PcBytes)
        return {.bytes = {},
                .fault = "holds " + std::to_string(grey.size()) + " bytes, less than a picture"};
    return encode(grey.first(kRaw4PcBytes), TJPF_GRAY, TJSAMP_GRAY);
}

}  // namespace kadexa::ui
