// What a generation-6 file read back from the card becomes on the PC: its default name, the
// screenshot formats cut (and widened) to their picture size, and the cleaned names. Pure.
// Example: saved_bytes(unit_bytes, screenshot_kind("shot.raw4")) widens 192000 bytes to 384000.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kadexa::fs6 {

enum class ScreenshotKind { None, Raw15, Raw4 };

inline constexpr std::size_t kRaw15Bytes = 768000;
inline constexpr std::size_t kRaw4Bytes = 192000;

// The node's name without carriage returns and line feeds; ".bin" added for a node that lies
// directly in the root.
[[nodiscard]] std::string default_read_name(std::string_view node_name, bool in_root);

// By the name's ending, case-sensitive.
[[nodiscard]] ScreenshotKind screenshot_kind(std::string_view name);

// The units' bytes as they are saved: a .raw15 cut to its picture, a .raw4 cut to its picture
// and each byte widened to two (its high nibble, then its low nibble, each in the high half).
[[nodiscard]] std::vector<std::uint8_t> saved_bytes(std::vector<std::uint8_t> units,
                                                    ScreenshotKind kind);

// A file name from the card or the caller: only digits, letters, "_" and "." are kept, so it
// can never name another folder. A name left empty or made only of dots becomes "card_file".
[[nodiscard]] std::string clean_file_name(std::string_view name);

// The target folder the caller chose: "\" between levels becomes "/" and control characters
// are dropped; the folder is the caller's, not the card's, so nothing else is taken out.
[[nodiscard]] std::string clean_directory(std::string_view directory);

}  // namespace kadexa::fs6
