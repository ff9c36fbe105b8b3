// The PC file a read-back node becomes.
#include "core/fs6/read_back_file.h"

#include <algorithm>

namespace kadexa::fs6 {

namespace {

// Turns a node's name and raw unit bytes into the name and contents of a PC file. The name's
// ending selects the screenshot kind, which in turn decides how the bytes are cut or widened; the
// cleaning functions work on text alone and touch no disk.
bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool name_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           c == '.';
}

}  // namespace

std::string default_read_name(std::string_view node_name, bool in_root) {
    std::string name;
    // Text from the first NUL on is dropped; without a NUL, find gives npos and the whole name is
    // used.
    for (const char c : node_name.substr(0, node_name.find('\0')))
        if (c != '\r' && c != '\n') name += c;
    if (in_root) name += ".bin";
    return name;
}

ScreenshotKind screenshot_kind(std::string_view name) {
    if (ends_with(name, ".raw15")) return ScreenshotKind::Raw15;
    if (ends_with(name, ".raw4")) return ScreenshotKind::Raw4;
    return ScreenshotKind::None;
}

std::vector<std::uint8_t> saved_bytes(std::vector<std::uint8_t> units, ScreenshotKind kind) {
    switch (kind) {
        case ScreenshotKind::Raw15:
            // Cuts only; shorter data is kept at its length, not padded.
            if (units.size() > kRaw15Bytes) units.resize(kRaw15Bytes);
            return units;
        case ScreenshotKind::Raw4: {
            if (units.size() > kRaw4Bytes) units.resize(kRaw4Bytes);
            std::vector<std::uint8_t> wide;
            wide.reserve(units.size() * 2);
            for (const std::uint8_t b : units) {
                // 0xA7 becomes 0xA0 and 0x70; the cast drops the bits that the shift moves above
                // the byte.
                wide.push_back(static_cast<std::uint8_t>(b & 0xF0));
                wide.push_back(static_cast<std::uint8_t>(b << 4));
            }
            return wide;
        }
        case ScreenshotKind::None:
            break;
    }
    return units;
}

std::string clean_file_name(std::string_view name) {
    std::string out;
    std::copy_if(name.begin(), name.end(), std::back_inserter(out), name_char);
    // all_of is true for an empty range, so this one test covers both the empty name and names
    // such as "..".
    if (std::all_of(out.begin(), out.end(), [](char c) { return c == '.'; })) return "card_file";
    return out;
}

std::string clean_directory(std::string_view directory) {
    std::string out;
    for (const char c : directory) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 names, which would be negative where char
        // is signed.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
        out += c == '\\' ? '/' : c;
    }
    return out;
}

}  // namespace kadexa::fs6
