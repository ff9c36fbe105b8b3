// Where an order lives on disk: the serial's record and download folder under the data
// folder, and the serial itself, which names both and so must be one plain name.
// Example: if (auto s = normal_serial(typed)) write(record_path(Program_Dir, *s));
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kadexa::order {

// The serial upper-cased; nullopt unless it is 1 to 8 letters, digits, "-" or "_" (the
// server judges the rest of it, but a serial is also a file name here).
std::optional<std::string> normal_serial(std::string_view text);

// The serial of a "KDX_NO" settings line's value: its last 8 characters.
std::string serial_of_setting(std::string_view value);

// program_dir ends with "/".
std::string record_path(const std::string& program_dir, std::string_view serial);
std::string order_folder(const std::string& program_dir, std::string_view serial);

}  // namespace kadexa::order
