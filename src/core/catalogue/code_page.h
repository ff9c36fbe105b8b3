// Legacy catalogue texts: the system code page (a setting whose default follows the
// interface language), conversion from it to UTF-8, and the description upgrade of an entry.
// Example: upgrade_description(entry, default_system_code_page(kTraditionalChinese));
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/catalogue/fat_record.h"

namespace kadexa::catalogue {

// "CP1252" (English), "CP950" (Traditional Chinese), "CP936" (Simplified Chinese),
// "CP932" (Japanese); any other language gets "CP1252".
[[nodiscard]] std::string default_system_code_page(std::uint8_t language);

// text read in code_page, as UTF-8. A byte sequence the code page does not define becomes
// "?"; an unknown code page keeps ASCII and turns every other byte into "?".
[[nodiscard]] std::string code_page_to_utf8(std::string_view text, const std::string& code_page);

// The longest prefix of text, at most max_bytes, that does not end inside a UTF-8 character.
[[nodiscard]] std::string_view cut_utf8(std::string_view text, std::size_t max_bytes);

// The description conversion shared by loading and the FAT image: when Info 1..limit is not
// UTF-8, the text up to its NUL (at most limit - 1 bytes) is converted from code_page and
// written back from Info byte 1, at most 95 bytes cut at a character boundary, NUL-terminated;
// the rest of the description up to Info 126 is cleared, so no legacy byte is left behind for
// the next test to find. True when the text was converted.
bool convert_description(KDX_FatData& entry, std::size_t limit, const std::string& code_page);

// Moves a Kind 1 entry to the current layout: Kind 2, type byte from Info 29 to 127, Info 29
// to 126 cleared so that nothing behind the old description is later taken for text.
void upgrade_layout(KDX_FatData& entry);

// Description upgrade of a loaded entry: convert_description with limit 28 for Kind 1, else 96.
// A Kind 1 entry that is converted takes the current layout first so the longer text cannot
// overwrite its type byte. True when the text was converted.
bool upgrade_description(KDX_FatData& entry, const std::string& code_page);

}  // namespace kadexa::catalogue
