// Software files chosen without the open dialog (given on the command line or dropped on the
// window), loaded as a choice of the dialog is: the filter index named by each file's type.
#pragma once

#include <string>
#include <vector>

namespace kadexa {

class TForm_MAIN;

namespace files {

// The open dialog's filter index of a software file's type: ".bn" 1, ".bn2" 2, ".hx" 3,
// ".bin" 4 (any case); 0 for anything else.
[[nodiscard]] int filter_index_for(const std::string& path);

// Loads the files, one load per type in the order the types first appear.
void Load_Outside_Files(TForm_MAIN& f, const std::vector<std::string>& paths);

}  // namespace files
}  // namespace kadexa
