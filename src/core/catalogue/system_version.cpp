/*
 * Reads single characters at fixed distances from the first V instead of parsing a number, so
 * "V3.10" counts as older than V3.5.
 */
#include "core/catalogue/system_version.h"

#include <algorithm>

namespace kadexa::catalogue {

bool system_too_old(const KDX_FatData& entry) {
    if (fat_text(entry.Name) != "OBDII") return false;
    const FatText& v = entry.Version;
    const bool series = (v[0] == '9' || v[0] == '5') && v[1] == '1';
    if (!series) return false;
    const auto at = std::find_if(v.begin(), v.end(), [](char c) { return c == 'V' || c == 'v'; });
    const std::size_t p = static_cast<std::size_t>(at - v.begin());
    // Without a V, p equals v.size(), so the bound also ends that case before v[p + 2] is read.
    if (p + 2 >= v.size() || v[p + 2] != '.') return false;
    const auto major = static_cast<unsigned char>(v[p + 1]);
    const auto minor = static_cast<unsigned char>(p + 3 < v.size() ? v[p + 3] : '\0');
    return major < '3' || (major == '3' && minor < '5');
}

}  // namespace kadexa::catalogue
