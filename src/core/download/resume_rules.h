// The download thread's arithmetic: where a resumed request starts, and which work events save
// the partial file and how much of it. Pure functions of the byte counts.
// Example: start = resume_start(partial_size, total); if (auto l = save_point(n, pos, last)) ...
#pragma once

#include <cstdint>
#include <optional>

namespace kadexa::dl {

// The last bytes received are never part of the partial file.
inline constexpr std::int64_t kUnsavedTail = 4096;
// Every work event saves up to this position; beyond it, one save per kSaveStep bytes.
inline constexpr std::int64_t kSaveEveryEventUpTo = 10485760;
inline constexpr std::int64_t kSaveStep = 2097152;

// The offset the request starts at, given the partial file's size (0 when there is none) and
// the server's size (-1 when it named none): the partial file's last byte is fetched again, and
// a server size below that offset starts the file over. 0 means no range and nothing kept.
constexpr std::int64_t resume_start(std::int64_t partial_size, std::int64_t total_size) {
    const std::int64_t start = partial_size - 1;
    return start < 0 || total_size < start ? 0 : start;
}

// For a work event of n bytes at position (resume start + n), with last_saved the partial
// file's length at the last save: the new length when this event saves, else nullopt.
constexpr std::optional<std::int64_t> save_point(std::int64_t n, std::int64_t position,
                                                 std::int64_t last_saved) {
    if (n <= kUnsavedTail) return std::nullopt;
    if (position > kSaveEveryEventUpTo && position - last_saved < kSaveStep) return std::nullopt;
    return position - kUnsavedTail;
}

}  // namespace kadexa::dl
