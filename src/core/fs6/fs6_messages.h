// The texts the generation-6 file system shows about a damaged card: the "FAT bad" box in
// the window's language and the log lines of each finding.
#pragma once

namespace kadexa {
class TForm_MAIN;
}

namespace kadexa::fs6 {

// Every finding of the tree walk is logged behind this prefix, so front-ends can pick them out.
inline constexpr const char* kFindingPrefix = "KDX6 FAT bad: ";

// "FAT bad, press "Re-Initialize" button for recovery!!!" as an information box.
void show_fat_bad(TForm_MAIN& f);

}  // namespace kadexa::fs6
