// The two start-up sets of generations V and VI (picture, erased fill, sound) and which one a
// tool's serial text gets; the sets are made here and saved beside the program by the build.
// Example: if (auto n = factory::startup_set_for_serial(f.Device_SN_Text)) load(*n);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadexa::factory {

inline constexpr std::size_t kPictureWidth = 800, kPictureHeight = 480;
inline constexpr std::size_t kPictureBytes = kPictureWidth * kPictureHeight * 2;  // 768000
inline constexpr std::size_t kSoundOffset = 12 * 65536;                           // 786432
inline constexpr std::size_t kSoundBytes = 123744;
inline constexpr std::size_t kStartupSetBytes = kSoundOffset + kSoundBytes;  // 910176
inline constexpr std::uint32_t kSoundRate = 22050;

// 1 or 2 for a serial text inside the table's ranges (bounds included), else nothing.
[[nodiscard]] std::optional<int> startup_set_for_serial(std::string_view serial_text);

// Set n (1 or 2): the product name on a background of its own colour, 0xFF to the sound's
// sector, then a mono 16-bit PCM chime.
[[nodiscard]] std::vector<std::uint8_t> make_startup_set(int n);

// "Startup_Logo_1.bin", the file name of set n beside the program.
[[nodiscard]] std::string startup_set_file(int n);

// The set saved at path, only when the file has exactly the set's size.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> read_startup_set_file(
    const std::string& path);

// The set as the tool's sectors hold it: erased flash from its end to the sector boundary.
[[nodiscard]] std::vector<std::uint8_t> in_whole_sectors(std::vector<std::uint8_t> set);
inline constexpr std::uint32_t kStartupSetSectors = (kStartupSetBytes + 65535) / 65536;  // 14

// The RGB 5-6-5 value of the picture at (x, y).
[[nodiscard]] std::uint16_t picture_pixel(const std::vector<std::uint8_t>& set, std::size_t x,
                                          std::size_t y);

}  // namespace kadexa::factory
