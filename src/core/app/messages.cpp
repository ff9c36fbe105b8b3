// Message lookup: element 4 * n + language.
#include "core/app/messages.h"

namespace kadexa {

// Picks a table, checks the language, then checks the position, and returns a copy of the text.
// For table B, message 64 in language 3 is 4 * 64 + 3 = 259, the last element; message 65 starts
// at 260 and gives empty text.
std::string Get_Message(MessageTable table, std::size_t n, int language) {
    const auto elements = table == MessageTable::A ? message_table_a() : message_table_b();
    // The language needs its own check before the sum, because a wrong one can still land inside
    // the table: message 0 in language 4 would be element 4, the English text of message 1.
    if (language < 0 || language >= static_cast<int>(kLanguageCount)) return {};
    const std::size_t index = kLanguageCount * n + static_cast<std::size_t>(language);
    if (index >= elements.size()) return {};
    return std::string(elements[index]);
}

}  // namespace kadexa
