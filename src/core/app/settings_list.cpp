// Name=value text list: load, save, lookup.
#include "core/app/settings_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "core/app/atomic_file.h"

namespace kadexa {

namespace {

// Keeps the file as plain lines and finds entries by comparing line starts, so lines of any other
// shape survive a load and save. Load replaces the whole list, edits change memory only, and Save
// writes everything through AtomicFile. Names may repeat: Value and Set_Value use the first match,
// Values and Remove take all, and Add appends without looking.
bool has_name(const std::string& line, const std::string& name) {
    // The '=' test keeps "user" from matching "user_id=5"; the size test keeps its index in range.
    return line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
           line[name.size()] == '=';
}

}  // namespace

SettingsList::LoadResult SettingsList::Load(const std::string& path) {
    // Cleared before the checks, so a missing file leaves no old entries.
    lines.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return LoadResult::Missing;
    if (!S_ISREG(st.st_mode)) return LoadResult::Unreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in) return LoadResult::Unreadable;
    std::string line;
    while (std::getline(in, line)) {
        // Save ends lines with "\r\n"; a kept '\r' would double on each round.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // getline stops alike at the end and on a read error; bad() tells them apart, and a half-read
    // list is dropped.
    if (in.bad()) {
        lines.clear();
        return LoadResult::Unreadable;
    }
    return LoadResult::Ok;
}

bool SettingsList::Save(const std::string& path) const {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    AtomicFile out(path);
    return out.write(text) && out.commit();
}

std::string SettingsList::Value(const std::string& name) const {
    for (const auto& l : lines)
        if (has_name(l, name)) return l.substr(name.size() + 1);
    return {};
}

std::vector<std::string> SettingsList::Values(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (has_name(l, name)) out.push_back(l.substr(name.size() + 1));
    return out;
}

void SettingsList::Set_Value(const std::string& name, const std::string& value) {
    for (auto& l : lines) {
        if (has_name(l, name)) {
            l = name + "=" + value;
            return;
        }
    }
    Add(name, value);
}

void SettingsList::Add(const std::string& name, const std::string& value) {
    lines.push_back(name + "=" + value);
}

void SettingsList::Remove(const std::string& name) {
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return has_name(l, name); }),
                lines.end());
}

}  // namespace kadexa
