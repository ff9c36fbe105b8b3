// Screenshot pictures of the print tab as JPEG: the converter a PC file needs (by its extension,
// any case), and the 5-6-5 colour and one-byte grey layouts encoded with libjpeg-turbo. Pure.
// Example: auto jpeg = raw4_jpeg(bytes); if (jpeg.fault.empty()) write(path + ".jpg", jpeg.bytes);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kadexa::ui {

inline constexpr int kPictureWidth = 800;
inline constexpr int kPictureHeight = 480;
// A .raw15 on the PC: 2 bytes a pixel; a .raw4 on the PC: widened to one grey byte a pixel.
inline constexpr std::size_t kRaw15PcBytes = 768000;
inline constexpr std::size_t kRaw4PcBytes = 384000;

enum class PictureKind { None, Raw15, Raw4 };

// By the last extension of the path's file name, ignoring case: "A.RAW15" is Raw15,
// "scr_raw15.raw4" is Raw4, "shot.raw15.txt" is None.
[[nodiscard]] PictureKind picture_kind(std::string_view path);

struct JpegResult {
    std::vector<std::uint8_t> bytes;
    std::string fault;  // empty on success
};

// 480 rows of 1600 bytes, each pixel a little-endian 5-6-5 value; bytes past the picture are
// ignored, a shorter picture is refused.
[[nodiscard]] JpegResult raw15_jpeg(std::span<const std::uint8_t> raw);

// 480 rows of 800 grey bytes, all 800 columns; a shorter picture is refused.
[[nodiscard]] JpegResult raw4_jpeg(std::span<const std::uint8_t> grey);

}  // namespace kadexa::ui
