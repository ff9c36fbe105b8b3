// Unpacking a downloaded archive into the order folder. Every entry is written under a name
// made from the archive's own name, so no entry's path can lead out of the folder; an archive
// whose contents exceed a size bound is left packed.
// Example: auto r = dl::Unzip_File(folder + "/[X]r47_ford.zip", dl::kDefaultUnzipLimit);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kadexa::dl {

inline constexpr std::uint64_t kDefaultUnzipLimit = 1073741824;  // 1 GiB

// The software file's name for an archive: the archive's file name without folder, in lower
// case, with every "zip" replaced by "bn" and every "r47_" removed.
std::string Extract_Rename(std::string_view archive_path);

enum class UnzipResult {
    NotArchive,  // left as it is, under its own name
    Extracted,   // the software file is in the folder; the archive and its partial file gone
    TooLarge,    // more than the bound unpacked: nothing extracted, the archive kept
    Failed,      // an entry could not be read or written: the archive kept
};

struct UnzipOutcome {
    UnzipResult result = UnzipResult::NotArchive;
    std::string detail;  // what went wrong, or how large, for the report
};

// Unpacks the archive at local_path beside itself. limit bounds the bytes unpacked in all.
UnzipOutcome Unzip_File(const std::string& local_path, std::uint64_t limit);

}  // namespace kadexa::dl
