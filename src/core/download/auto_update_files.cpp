// The downloader program's settings file and the per-serial state files.
#include "core/download/auto_update_files.h"

#include <fstream>

namespace kadexa::autoupdate {

namespace {

// Reads and formats the small text files of the auto-update station. read_lines loads a file under
// a size limit and splits it; work_directory and read_state then interpret those lines, and
// state_text produces the form that read_state takes back. order_download_folder builds the path
// stored in the state file, and plain_order_no decides which order numbers may become part of it.
constexpr std::size_t kMaxFileBytes = 64 * 1024;
constexpr std::string_view kWorkDirectory = "work directory";
constexpr std::size_t kWorkDirectoryCut = 15;  // "work directory" and its separator

}  // namespace

std::optional<std::vector<std::string>> read_lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // One byte more than the limit is requested so that an oversized file shows itself: 65536
    // bytes are accepted, 65537 are rejected below.
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets eof and fail, which is normal here, so only bad counts
    // as an error and gcount gives the real length.
    if (in.bad()) return std::nullopt;
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) return std::nullopt;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack a line end: "a\r\nb" gives "a" and "b". A final "\n" adds no
        // empty line.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::optional<std::string> work_directory(const std::vector<std::string>& lines) {
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The key has 14 characters and the cut is 15, so "work directory=/data" gives "/data". A
        // line of 14 or 15 characters gives an empty string, not nullopt.
        if (line.starts_with(kWorkDirectory))
            return line.size() > kWorkDirectoryCut ? line.substr(kWorkDirectoryCut) : "";
    }
    return std::nullopt;
}

StateLines read_state(const std::vector<std::string>& lines) {
    if (lines.size() < 4) return {};
    return {lines[0], lines[1], lines[2], lines[3]};
}

std::string state_text(const StateLines& s) {
    // Fields must not contain line breaks, or the lines after them would shift when read back.
    return s.state + "\r\n" + s.order_no + "\r\n" + s.folder + "\r\n" + s.date + "\r\n";
}

// For example "/w", "A1" and "5" give "/w/OrderNumber_A1/KDX[5]".
std::string order_download_folder(std::string_view work_dir, std::string_view order_no,
                                  std::string_view serial) {
    std::string out(work_dir);
    out += "/OrderNumber_";
    out += order_no;
    out += "/KDX[";
    out += serial;
    out += "]";
    return out;
}

bool plain_order_no(std::string_view order_no) {
    if (order_no.empty() || order_no.size() > 32) return false;
    // Dots and slashes are refused, so "../x" fails at its first character and the number stays a
    // single folder name.
    for (const char c : order_no) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                        (c >= 'a' && c <= 'z') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace kadexa::autoupdate
