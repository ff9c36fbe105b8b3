// The order record: the name=value lines that carry one serial's order through its stages,
// built and read here without any file access. A file line is its URL, "=" and a state.
// Example: auto r = downloading_record(file_urls(reply), date); scan_record(r.lines, "");
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadexa::order {

using RecordLines = std::vector<std::string>;

// States of a file line. "3" is this program's own: a file whose name would leave the order
// folder, refused once and never fetched; older records simply never hold it.
inline constexpr std::string_view kToFetch = "0", kBusy = "1", kDone = "2", kRefused = "3";

inline constexpr std::string_view kStatusAccepted = "Order accepted";
inline constexpr std::string_view kStatusDownloading = "Downloading";
inline constexpr std::string_view kStatusFinished = "Download Finished";
inline constexpr std::string_view kStatusProgramOk = "Program OK";

// A line's name and value. A file line (its name holds "http:") splits at its last "=", as
// a URL may hold "=" and a state never does; every other line at its first.
struct RecordLine {
    std::string name, value;
};
RecordLine split_record_line(std::string_view line);

// The value of the first line named name.
std::optional<std::string> record_value(const RecordLines& lines, std::string_view name);
// Replaces the value of the first line named name, or appends name=value.
void set_record_value(RecordLines& lines, std::string_view name, std::string_view value);

// "Date" values: local date and time.
std::string record_date(std::time_t when);

// The record of an order just placed: Status, Order_NO, Date.
RecordLines accepted_record(std::string_view order_no, std::string_view date);

struct RefusedFile {
    std::string url;
    std::string why;
};
// The record once the file list came: Status, totalfiles, one line per URL ("0", or "3" for
// a URL whose local name is refused), Date.
struct DownloadingRecord {
    RecordLines lines;
    std::size_t total = 0;
    std::vector<RefusedFile> refused;
};
DownloadingRecord downloading_record(const std::vector<std::string>& urls, std::string_view date);

// What step 3 finds in a record. Every file line is looked at: done counts the "2" lines
// wherever they are; a "1" anywhere means a transfer is running; the next file is the first
// "0" after the line named last_started, wrapping round, so that one file the server cannot
// serve does not hold back the files after it. Refused lines, and "0" lines whose name would
// leave the order folder, are passed over.
struct RecordScan {
    std::size_t done = 0;
    bool busy = false;
    std::optional<std::string> next_url;  // when not busy
    bool finished() const { return !busy && !next_url; }
};
RecordScan scan_record(const RecordLines& lines, std::string_view last_started);

// The URLs of the file lines in state state ("2" done, "3" refused, ...), in record order.
std::vector<std::string> file_urls_in_state(const RecordLines& lines, std::string_view state);

// The lines as a file: each line ends with CR LF.
std::string record_text(const RecordLines& lines);

}  // namespace kadexa::order
