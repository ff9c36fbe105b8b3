// The two built-in message tables (four languages each) and the lookup every Part uses.
// Example: Get_Message(MessageTable::A, 63, 0) == "Fault code:"
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kadexa {

enum class MessageTable { A, B };

inline constexpr std::size_t kMessageCountA = 92;
inline constexpr std::size_t kMessageCountB = 65;
inline constexpr std::size_t kLanguageCount = 4;

// Element 4 * n + language is message n in that language, stored as UTF-8.
std::span<const std::string_view> message_table_a();
std::span<const std::string_view> message_table_b();

// Message n of the table in the language (UTF-8, shown as it is). Out of range: empty text.
std::string Get_Message(MessageTable table, std::size_t n, int language);

}  // namespace kadexa
