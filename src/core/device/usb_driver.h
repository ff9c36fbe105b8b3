// The USB-serial driver check of one older system: where the driver lives, how its version
// is recognised, where the replacement's bytes come from.
// Example: if (contains_sp3_signature(bytes)) ...
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kadexa {

inline constexpr std::size_t kReplacementDriverSize = 25600;

// The installed driver's path under windir; nullopt when windir is unset or too long.
std::optional<std::string> usb_driver_path(const std::optional<std::string>& windir);
std::optional<std::string> usb_driver_cache_path(const std::optional<std::string>& windir);

// True when the bytes hold the version entry "FileVersion" "5.1.2600.5512" in UTF-16LE.
bool contains_sp3_signature(std::span<const std::uint8_t> bytes);

// The replacement driver shipped as data (program_dir + "data/usbser.sys", exactly 25600
// bytes); nullopt when this build carries none.
std::optional<std::vector<std::uint8_t>> replacement_driver(const std::string& program_dir);

}  // namespace kadexa
