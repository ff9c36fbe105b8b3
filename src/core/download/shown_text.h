// Text from a server made fit to show: control characters written as escapes, so that a reply
// cannot move the cursor or clear a terminal, and long replies cut.
// Example: Order_Message(f, "Unexpected answer: " + shown_text(reply));
#pragma once

#include <string>
#include <string_view>

namespace kadexa::order {

// \n, \r and \t as such, other bytes below 0x20 and 0x7F as \xNN, a backslash doubled; at
// most max_chars characters of text are taken, "..." marking a cut.
std::string shown_text(std::string_view text, std::size_t max_chars = 80);

// For a terminal line or message that may hold server text, escaped already or not: the
// control characters escaped as shown_text does, but line feeds, tabs and backslashes kept and
// nothing cut, so that text escaped once is shown the same.
std::string shown_controls(std::string_view text);

}  // namespace kadexa::order
