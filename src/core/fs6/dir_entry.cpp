// Names of directory nodes.
#include "core/fs6/dir_entry.h"

#include <algorithm>

namespace kadexa::fs6 {

// The view points into e, so it is valid only while e lives and its name is unchanged.
std::string_view node_name(const KDX6_DirTable& e) {
    const auto end = std::find(e.Name.begin(), e.Name.end(), '\0');
    return {e.Name.data(), static_cast<std::size_t>(end - e.Name.begin())};
}

std::string_view name_key(std::string_view text) {
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    return text.substr(0, std::min(text.size(), kNameBytes));
}

void set_name(std::array<char, kNameBytes>& field, std::string_view text) {
    // Clears the old name before text is read, so text must not be a view into this same field.
    field.fill('\0');
    const std::string_view key = name_key(text);
    std::copy(key.begin(), key.end(), field.begin());
}

}  // namespace kadexa::fs6
