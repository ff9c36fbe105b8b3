// Small ZIP archives for the tests, built with libzip: entries by name and content.
// Example: auto bytes = zip_bytes(dir, {{"ford.bn", "abc"}, {"../x", "escape"}});
#pragma once

#include <zip.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace kadexa::test {

struct ZipEntry {
    std::string name;
    std::string content;
};

// The archive's bytes; scratch is a folder for the file libzip writes.
inline std::vector<std::byte> zip_bytes(const std::string& scratch,
                                        const std::vector<ZipEntry>& entries) {
    const std::string path = scratch + "built.zip";
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return {};
    for (const ZipEntry& e : entries) {
        zip_source_t* src = zip_source_buffer(z, e.content.data(), e.content.size(), 0);
        if (zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) zip_source_free(src);
    }
    if (zip_close(z) != 0) return {};
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    std::vector<std::byte> out(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<std::byte>(text[i]);
    return out;
}

}  // namespace kadexa::test
