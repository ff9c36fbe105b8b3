// State of software loading: the identification block of the last file, whether anything was
// loaded, the IN catalogue that loading fills, the entries of the last bundle, and the
// settings the readers take (the system code page, the random source of the writer's keys).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/catalogue/slot_array.h"
#include "core/files/key_random.h"

namespace kadexa {

// Complete where the records are used (fat_record.h, bn2_bundle.h): the window only holds them.
struct KDX_FatData;
struct BN2DATA;

struct FilesState {
    // Out of line, where the record types are complete.
    FilesState();
    ~FilesState();
    FilesState(const FilesState&) = delete;
    FilesState& operator=(const FilesState&) = delete;

    std::array<std::uint8_t, 8> Software_ID{};
    bool Software_Loaded = false;  // cleared by detection
    // The IN catalogue (software loaded and not yet installed), 1-based, FatCount_IN slots.
    std::int32_t FatCount_IN = 0;
    SlotArray<KDX_FatData> FatData_IN;
    bool FatDirty = false;          // the FAT sector must be rebuilt at the next programming run
    std::vector<BN2DATA> BN2_Data;  // the last bundle's entries; entry g at index g - 1
    // Code page of catalogue texts that are not UTF-8 (settings key "system_code_page");
    // empty: the default of Language.
    std::string System_Code_Page;
    files::RandomSource BN_Key_Random = files::make_random_source();
};

}  // namespace kadexa
