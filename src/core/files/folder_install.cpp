// open_dir and GetFilenamesEx: every file of a PC folder tree written into the generation-6
// file system, the tables written once at the end.
#include <fnmatch.h>

#include <algorithm>
#include <filesystem>

#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// Folders nested deeper are not walked: a loop of links can not keep the walk going.
constexpr int kMaxDepth = 32;

bool matches(const std::string& name, const std::string& mask) {
    if (mask == "*.*" || mask == "*") return true;
    return ::fnmatch(mask.c_str(), name.c_str(), 0) == 0;
}

void walk(TForm_MAIN& f, const std::filesystem::path& folder, const std::string& mask, int depth,
          std::vector<std::string>& out) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& e : entries) {
        const std::string name = e.path().filename().string();
        // Linked folders are not followed, so that a link to a parent ends nothing.
        if (e.is_directory(ec) && !e.is_symlink(ec)) {
            if (depth < kMaxDepth) walk(f, e.path(), mask, depth + 1, out);
        } else if (e.is_regular_file(ec) && matches(name, mask)) {
            f.KDX6_Write_Data(folder.string() + "/", name);
            out.push_back(e.path().string());
        }
    }
}

}  // namespace

std::vector<std::string> TForm_MAIN::GetFilenamesEx(const std::string& folder,
                                                    const std::string& mask) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return out;
    walk(*this, folder, mask, 0, out);
    return out;
}

void TForm_MAIN::open_dir() {
    const bool was_busy = Operation_Busy;
    Operation_Busy = true;
    const auto chosen = dialogs.open_file({.title = "",
                                           .filter = OpenDialog1.filter,
                                           .filter_index = OpenDialog1.filter_index,
                                           .initial_dir = OpenDialog1.initial_dir,
                                           .multi_select = false});
    if (chosen && !chosen->files.empty()) {
        OpenDialog1.filter_index = chosen->filter_index;
        GetFilenamesEx(std::filesystem::path(chosen->files.front()).parent_path().string(), "*.*");
        KDX6_Write_Both_Tables();
    }
    Operation_Busy = was_busy;
}

}  // namespace kadexa
