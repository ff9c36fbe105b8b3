#include "core/factory/run_figures.h"

#include <algorithm>

#include "core/app/hex_text.h"
#include "core/link/protocol_constants.h"

namespace kadexa::factory {

std::string end_address_text(std::uint32_t n) {
    return n == 0 ? "00000000" : job_size_text(n);
}

std::string job_size_text(std::uint32_t n) {
    const std::uint64_t bytes = std::uint64_t{n} * protocol::kSectorSize;
    return files::hex_text(static_cast<std::uint32_t>(bytes - 1), 8);
}

std::uint32_t count_marked(std::span<const SectorRecord> table, std::uint32_t limit, Marked which) {
    const std::size_t end = std::min<std::size_t>(table.size(), limit);
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const SectorRecord& r = table[i];
        if (which == Marked::Rewrite ? r.Rewrite != 0 : (r.Data != 0 || r.Rewrite != 0)) ++n;
    }
    return n;
}

int bar_position(std::uint32_t done, std::uint32_t total, int max) {
    if (total == 0) return max;
    // The product is formed in 64 bits, and done is capped at total first: 64 of 128 on a bar of
    // 100 gives 50, and 200 of 128 gives 100.
    return static_cast<int>(std::int64_t{std::min(done, total)} * max / total);
}

std::optional<std::uint32_t> hex_sector_text(const std::string& text) {
    // Eight digits fill the 32 bits exactly, so the shift below never drops one.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : text) {
        const int d = files::hex_digit_value(c);
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    return v;
}

ReadRange clamp_read_start(ReadRange r, int min, int max) {
    if (r.start >= max) r.start = max;
    if (r.start <= min) r.start = min;
    if (r.start >= r.stop) r.stop = r.start;
    return r;
}

ReadRange clamp_read_stop(ReadRange r, int min, int max) {
    // The order matters: a stop at or past max becomes min, which the next test turns into max.
    // With 0 to 127, both 130 and 0 end as 127.
    if (r.stop >= max) r.stop = min;
    if (r.stop <= min) r.stop = max;
    if (r.start >= r.stop) r.start = r.stop;
    return r;
}

namespace {

constexpr std::uint64_t kMeasuredMs = 1000;

std::string two_digits(std::uint64_t v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

// Seconds as "M:SS", or "H:MM:SS" from an hour on.
std::string duration_text(std::uint64_t seconds) {
    const std::uint64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    return h > 0 ? std::to_string(h) + ":" + two_digits(m) + ":" + two_digits(s)
                 : std::to_string(m) + ":" + two_digits(s);
}

}  // namespace

std::string progress_text(const std::string& phase, std::uint32_t done, std::uint32_t total,
                          std::uint64_t elapsed_ms, bool sectors) {
    std::string text = phase + "\n";
    text += sectors ? std::to_string(done) + " of " + std::to_string(total) + " sectors"
                    : std::to_string(done) + "%";
    if (done > 0 && done < total && elapsed_ms >= kMeasuredMs) {
        // The rate so far, rounded up to whole seconds.
        const std::uint64_t left_ms = elapsed_ms * (total - done) / done;
        text += ", about " + duration_text((left_ms + 999) / 1000) + " left";
    }
    return text;
}

}  // namespace kadexa::factory
