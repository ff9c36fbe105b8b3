// State of the generation-6 install, catalogue view and read-back: the progress counts of a
// programming run, the tree walk's error count, and the read-back log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kadexa {

struct Fs6InstallState {
    std::uint32_t Units_Done = 0;          // units programmed in this run (file-manager display)
    std::uint32_t Units_Total = 0;         // units this run will program
    std::uint32_t Bundle_Units_Done = 0;   // units programmed while a bundle is installed
    std::uint32_t Bundle_Units_Total = 0;  // the bundle's size in 64 KB units
    std::uint32_t Tree_Errors = 0;         // the tree walk's error count
    std::string Read_Log;                  // the log of the last read-back
    std::string Last_Read_File;            // the path the last file read back was saved as
    // Set by a print run: the full path of every file the read-back saves.
    std::optional<std::vector<std::string>> Print_File_List;
};

}  // namespace kadexa
