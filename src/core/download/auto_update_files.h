// The downloader program's files as the auto-update station reads them: the work directory
// of its settings file and the four-line state file of a serial.
// Example: if (auto dir = work_directory(lines)) folder = order_download_folder(*dir, no, sn);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadexa::autoupdate {

inline constexpr std::string_view kIdle = "000", kOrdered = "001", kDownloaded = "002";

struct StateLines {
    std::string state{kIdle};
    std::string order_no = "0";
    std::string folder = "0";  // the order's download folder
    std::string date = "0";    // of the last update
};

// The file's lines without their line ends; nullopt when it cannot be read or is larger than
// a settings or state file can be (so a stray file costs no unbounded memory).
std::optional<std::vector<std::string>> read_lines(const std::string& path);

// The text after the first 15 characters of the first line from the second on that begins
// with "work directory"; nullopt when there is none (the first line never counts).
std::optional<std::string> work_directory(const std::vector<std::string>& lines);

// A file of fewer than four lines is read as a new one; lines after the fourth are ignored.
StateLines read_state(const std::vector<std::string>& lines);
std::string state_text(const StateLines& s);

// work_dir + "/OrderNumber_" + order_no + "/KDX[" + serial + "]"
std::string order_download_folder(std::string_view work_dir, std::string_view order_no,
                                  std::string_view serial);

// An order number the server may give: 1 to 32 letters, digits, "-" or "_", since it names
// a folder.
bool plain_order_no(std::string_view order_no);

}  // namespace kadexa::autoupdate
