#include "core/factory/qc_image.h"

#include <algorithm>

#include "core/app/hex_text.h"

namespace kadexa::factory {

namespace {

constexpr std::uint32_t kRecordBytes = 128;
constexpr std::uint32_t kSectorBytes = 65536;

std::string hex2(std::uint32_t v) {
    return files::hex_text(v & 0xFF, 2);
}

// Count, address and data bytes, then the ones' complement of their sum.
std::string record(char type, std::uint32_t address, const std::uint8_t* data, std::uint32_t n) {
    // The count covers four address bytes, n data bytes and the checksum byte, and is itself part
    // of the sum. With n = 128 it is 133, written "85"; the end record has count 5 and sum 5, so
    // its checksum is "FA".
    std::uint32_t sum = n + 5;
    std::string line = std::string("S") + type + hex2(n + 5);
    for (int shift = 24; shift >= 0; shift -= 8) {
        sum += (address >> shift) & 0xFF;
        line += hex2(address >> shift);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        sum += data[i];
        line += hex2(data[i]);
    }
    return line + hex2(~sum) + "\r\n";
}

}  // namespace

std::optional<std::string> qc_image_name(Generation g, std::uint32_t sector_count) {
    switch (g) {
        case Generation::KDX1:
        case Generation::KDX2:
            return sector_count == kQcLargeSectors ? "QC_16M.HX" : "QC_8M.HX";
        case Generation::KDX3:
        case Generation::KDX4:
        case Generation::KDX5:
        case Generation::KDX6_Pre_Command:
            return "QC_8M_KDX3.HX";
        default:
            return std::nullopt;
    }
}

// These names must stay in step with the ones chosen above, because the loader derives its read
// limit from this result.
std::uint32_t qc_image_sectors(const std::string& name) {
    if (name == "QC_16M.HX") return kQcLargeSectors;
    if (name == "QC_8M.HX" || name == "QC_8M_KDX3.HX") return kQcSmallSectors;
    return 0;
}

std::string qc_image_srecord(std::uint32_t sectors) {
    std::string text;
    const std::uint64_t bytes = std::uint64_t{sectors} * kSectorBytes;
    // A full record takes 272 characters: 2 for the type, 2 count, 8 address, 256 data, 2 checksum
    // and 2 line end. The extra 32 hold the 16-character end record.
    text.reserve(static_cast<std::size_t>(bytes / kRecordBytes * 272 + 32));
    std::uint8_t data[kRecordBytes];
    for (std::uint64_t a = 0; a < bytes; a += kRecordBytes) {
        const auto address = static_cast<std::uint32_t>(a);
        for (std::uint32_t i = 0; i < kRecordBytes; ++i) data[i] = qc_pattern_byte(address + i);
        text += record('3', address, data, kRecordBytes);
    }
    return text + record('7', 0, nullptr, 0);
}

std::uint32_t qc_mark_percent(int step, Generation g, std::uint32_t marks,
                              std::uint32_t sector_count) {
    // STEP1 on 128 sectors expects 3 x 128 = 384 marks, so 96 marks show 25. Zero sectors return
    // 100 before the division.
    const std::uint64_t per_sector = step == 0 ? 3 : 2;
    const std::uint64_t sectors = g == Generation::KDX3 ? sector_count : kQcSmallSectors;
    if (sectors == 0) return 100;
    const std::uint64_t percent = std::uint64_t{marks} * 100 / (per_sector * sectors);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(percent, 100));
}

}  // namespace kadexa::factory
