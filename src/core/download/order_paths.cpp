// Order paths from a checked serial.
#include "core/download/order_paths.h"

#include <cctype>

namespace kadexa::order {

namespace {

constexpr std::size_t kSerialTail = 8, kMaxSerial = 8;

}  // namespace

std::optional<std::string> normal_serial(std::string_view text) {
    // The length is tested before the characters, so nine letters are refused as a whole and never
    // cut to eight.
    if (text.empty() || text.size() > kMaxSerial) return std::nullopt;
    std::string serial;
    for (const char ch : text) {
        // The character functions are undefined for negative values, which a plain char can have.
        const auto c = static_cast<unsigned char>(ch);
        // Dots and separators fail here, so a serial cannot add a folder level to a path.
        if (!std::isalnum(c) && c != '-' && c != '_') return std::nullopt;
        serial += static_cast<char>(std::toupper(c));
    }
    return serial;
}

// "SN-12345678" gives "12345678"; a shorter value comes back whole. Neither the characters nor the
// case are changed, unlike in normal_serial.
std::string serial_of_setting(std::string_view value) {
    return std::string(value.size() > kSerialTail ? value.substr(value.size() - kSerialTail)
                                                  : value);
}

std::string record_path(const std::string& program_dir, std::string_view serial) {
    return program_dir + "info/" + std::string(serial) + ".ini";
}

std::string order_folder(const std::string& program_dir, std::string_view serial) {
    return program_dir + "order/" + std::string(serial);
}

}  // namespace kadexa::order
