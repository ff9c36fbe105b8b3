// The file-list reply and the local names of its files: which lines name a file, the URL
// of each, and the name the file gets in the order folder, refused when it would leave it.
// Example: for (auto& url : file_urls(reply)) if (check_local_name(get_bracket_part(url)) ...
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kadexa::order {

// The line from its first "http:" to its end; empty when it holds none (a line with only
// "https:", such as a help link, names no file).
std::string get_http_part(std::string_view line);

// The URL from its first "/[" on, without the "/": the file's name in the order folder;
// empty when the URL holds no "/[".
std::string get_bracket_part(std::string_view url);

// The lines of a text split at CR LF, LF or CR, as a string list loads them.
std::vector<std::string> split_lines(std::string_view text);

// The URL of every line of a file-list reply that names a file, in the reply's order.
std::vector<std::string> file_urls(std::string_view reply);

enum class NameCheck {
    Ok,
    NoName,        // the URL holds no "/["
    ParentLevel,   // a ".." level
    Rooted,        // begins with "/" or "\"
    DrivePrefix,   // "C:" and the like
    Subfolder,     // more than one level: the file would not be found in the order folder
    BadCharacter,  // a control character
};

// Whether a local name is one plain file name inside the order folder. "\" counts as a
// separator as well as "/", so a name meant for another system is judged as it would be there.
NameCheck check_local_name(std::string_view name);

// Why a name was refused, for the message that says so.
std::string_view name_check_text(NameCheck check);

}  // namespace kadexa::order
