// The texts the generation-6 table operations show: the format question, the free space
// check's boxes, and why a card is not mounted.
#pragma once

#include <cstdint>
#include <string>

namespace kadexa::fs6 {

inline constexpr const char* kReInitializeQuestion =
    "Do you want do the Re-Initialize function, it will clear up all software!!!";
inline constexpr const char* kFreeCountOverflow = "Free sapce count overflow!!!";

// The repair offered instead of a format when only the allocation table is wrong.
inline constexpr const char* kRebuildQuestion =
    "The file allocation table does not match the directory, whose files are intact. Rebuild "
    "the allocation table from the directory? No software is cleared.";

inline std::string rebuilt_text(std::uint32_t units) {
    return "File allocation table rebuilt from the directory (" + std::to_string(units) +
           " units written); no software was cleared.";
}

// why: the rebuild's refusal, e.g. "node 5's chain loops back to unit 40".
inline std::string rebuild_refused_text(const std::string& why) {
    return "The file allocation table cannot be rebuilt from the directory (" + why + ").";
}

// name: the file's node name; the job that was cut had reused some of its units.
inline std::string short_file_text(const std::string& name) {
    return "The file " + name +
           " lost units to the interrupted job: its data are not whole; "
           "install it again.";
}

inline constexpr const char* kRebuildNotWritten =
    "The file allocation table was not rebuilt; nothing on the card was changed.";

inline constexpr const char* kRebuildNotRead =
    "The file allocation table was rebuilt, but the card does not read back sound.";

// "FAT bad, press "Re-Initialize" button for recovery!!!", in Traditional Chinese for
// language 1.
inline std::string fat_bad_text(int language) {
    if (language == 1) return "檔案配置表損壞, 建議按\"回復出廠設定值\"鈕修復!!!";
    return "FAT bad, press \"Re-Initialize\" button for recovery!!!";
}

inline std::string too_large_text(std::uint32_t m) {
    return "This cartridge needs " + std::to_string(m) +
           " directory entries, more than the 131072 this program holds: it is not mounted.";
}

inline std::string too_small_text(std::uint32_t n) {
    return "This cartridge has " + std::to_string(n) +
           " units, too few for its tables: it is not mounted.";
}

// A table read that looks wrong is read again, this many times in all at most.
inline constexpr int kTableReads = 4;

inline constexpr const char* kTablesReadAgain =
    "The file system tables fail their check; they are read again.";

// what: the part that read differently each time, e.g. "unit 12".
inline std::string unreliable_read_text(const std::string& what) {
    return "The cartridge's file system tables could not be read reliably (" + what +
           " read differently each time): nothing is changed on it. Check the cable and "
           "read the cartridge again.";
}

inline constexpr const char* kCheckWordStale =
    "The allocation table's check word does not match; the tables are read as they are.";

}  // namespace kadexa::fs6
