// Texts of the download list's cells that are pure arithmetic: the files done of the total,
// and the thread's progress in thousands of bytes.
// Example: progress_text(1, 3) == "1/3(33%)"; thread_progress_text(2500, 10000) == "2/10".
#pragma once

#include <cstdint>
#include <string>

namespace kadexa::dl {

// n of total, with the percentage when total is at least n and not 0.
inline std::string progress_text(long long n, long long total) {
    std::string text = std::to_string(n) + "/" + std::to_string(total);
    if (total >= n && total != 0) text += "(" + std::to_string(n * 100 / total) + "%)";
    return text;
}

inline std::string thread_progress_text(std::int64_t position, std::int64_t total) {
    return std::to_string(position / 1000) + "/" + std::to_string(total / 1000);
}

}  // namespace kadexa::dl
