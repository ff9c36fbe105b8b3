#include "core/files/srecord.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <vector>

#include "core/app/check_values.h"
#include "core/app/hex_text.h"
#include "core/files/sector.h"

namespace kadexa::files {

namespace {

// Shifts in four bits per digit, so eight digits fill the result; the callers pass no more than
// that.
std::optional<std::uint32_t> hex_number(std::string_view digits) {
    std::uint32_t v = 0;
    for (const char c : digits) {
        const int d = hex_digit_value(c);
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    return v;
}

struct DataRecord {
    std::uint32_t address = 0;
    std::size_t count = 0;
    std::array<std::uint8_t, kSrecMaxDataBytes> data{};
};

// The data record of a line, or nothing for other lines and malformed records.
std::optional<DataRecord> parse_line(std::string_view line) {
    if (line.size() < 4 || line[0] != 'S') return std::nullopt;
    std::size_t address_digits = 0;
    switch (line[1]) {
        case '1':
            address_digits = 4;
            break;
        case '2':
            address_digits = 6;
            break;
        case '3':
            address_digits = 8;
            break;
        default:
            return std::nullopt;
    }
    const auto n = hex_number(line.substr(2, 2));
    // The count covers address, data and checksum. An S1 count of 0x13 (19) leaves 19 - 3 = 16
    // data bytes; a count under 3 would wrap the subtraction below.
    if (!n || *n < address_digits / 2 + 1) return std::nullopt;
    const std::size_t count = *n - (address_digits / 2 + 1);
    // Keeps the data inside the fixed array and the later substr calls inside the line: count 19
    // needs 4 + 38 = 42 characters. Extra characters are ignored.
    if (count > kSrecMaxDataBytes || line.size() < 4 + 2 * std::size_t{*n}) return std::nullopt;
    DataRecord r;
    const auto address = hex_number(line.substr(4, address_digits));
    if (!address) return std::nullopt;
    r.address = *address;
    r.count = count;
    const std::string_view data = line.substr(4 + address_digits, 2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto b = hex_number(data.substr(2 * i, 2));
        if (!b) return std::nullopt;
        r.data[i] = static_cast<std::uint8_t>(*b);
    }
    return r;
}

// Lines end at CR, LF or CR LF.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(begin, i - begin));
        // Skips the LF of a CR LF pair, which would otherwise add an empty line to the progress
        // count.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        begin = i + 1;
    }
    if (begin < text.size()) lines.push_back(text.substr(begin));
    return lines;
}

Result<PlainImage> read(std::string_view text, const SrecOptions& options) {
    const std::vector<std::string_view> lines = split_lines(text);
    const std::uint64_t limit = std::uint64_t{options.max_sectors} * kSectorSize;
    std::vector<std::uint8_t> image;
    std::uint64_t end = 0;  // E
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto record = parse_line(lines[i]);
        // The sum is 64-bit, so an address near 0xFFFFFFFF cannot wrap round to below the limit.
        if (record && record->address + std::uint64_t{record->count} <= limit) {
            const std::size_t at = record->address;
            const std::size_t record_end = at + record->count;
            // Gaps are filled with 0xFF. Records may come in any order, and a later one overwrites
            // an earlier one at the same address.
            if (image.size() < record_end) image.resize(record_end, kBlankByte);
            std::copy_n(record->data.begin(), record->count, image.begin() + at);
            end = std::max<std::uint64_t>(end, record_end);
        }
        if (options.progress) options.progress(i + 1, lines.size());
    }
    if (end == 0) return Result<PlainImage>::failure(fault::kSrecNoData);

    PlainImage p;
    p.sector_count = static_cast<std::uint32_t>(sectors_for(end));
    image.resize(static_cast<std::size_t>(end), kBlankByte);
    // Covers address 0 up to the highest end, gaps included, so it must come before the padding to
    // whole sectors.
    p.check_value = image_check_value(image);
    image.resize(std::size_t{p.sector_count} * kSectorSize, kBlankByte);
    p.image = std::move(image);
    p.sectors = summarize_sectors(p.image);
    return Result<PlainImage>::success(std::move(p));
}

}  // namespace

Result<PlainImage> read_srecord(std::string_view text, const SrecOptions& options) {
    try {
        return read(text, options);
    } catch (const std::bad_alloc&) {
        return Result<PlainImage>::failure(fault::kNoMemory);
    }
}

}  // namespace kadexa::files
