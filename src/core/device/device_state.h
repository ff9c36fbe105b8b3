// The device state every device operation reads: which cartridge is attached, its size and
// geometry, and the in-memory sector images moved to and from it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/device/generation.h"

namespace kadexa {

using Stream = std::vector<std::uint8_t>;

// What this card has shown of its speed since it was identified: its first timed pair erase
// and its sector reads, from which a blank check is judged cheaper than an erase or not.
struct CardSpeed {
    std::uint64_t first_erase_ms = 0;  // 0: no erase timed yet
    std::uint64_t read_ms = 0;
    std::uint32_t sectors_read = 0;
};

struct DeviceState {
    bool Device_Connected = false;
    Generation Device_Generation = Generation::KDX1;
    std::array<std::uint8_t, 8> Device_ID{};  // aux number, then serial number
    std::string Device_AuxNo_Text, Device_SN_Text, Device_SN_Hex;
    std::uint32_t Device_SectorCount = 0;
    bool Device_TwoChips = false;
    std::uint8_t Device_FirstChip = 0;
    std::uint8_t Device_SectorsPerChip = 0;
    std::uint16_t Device_UnitCount = 0;
    std::uint32_t Device_UnitCount6 = 0;
    std::uint16_t MapSector_A = 0, MapSector_B = 0, MapFirst_A = 0, MapFirst_B = 0, MapLast_A = 0,
                  MapLast_B = 0;
    std::string SystemFileName;
    bool Detect_Done = false;
    bool Flag_test_busy = false;
    CardSpeed Card_Speed;
    // The last sector whose reads did not agree before it was to be written back.
    std::optional<std::uint32_t> Unreliable_Sector;
};

// One record per sector of the card: what a programming run does with it.
struct SectorRecord {
    std::uint8_t Data = 0;     // holds data (not all 0xFF) and must be written
    std::uint8_t Rewrite = 0;  // belongs to the job: erased first, or its old mapping released
    std::uint8_t Sum = 0;      // 8-bit sum of the 65536 bytes
    std::uint8_t Xor = 0;      // 8-bit XOR of the 65536 bytes
    std::uint16_t Source = 0;  // sector index inside Load_Image
};

struct ImageState {
    Stream Blank_Sector;  // 65536 x 0xFF
    Stream Zero_Sector;   // 65536 x 0x00
    Stream Card_Image;    // card sectors by sector number
    Stream Load_Image;    // decoded software, appended file after file
    Stream Partner_Save;
    // Sectors a programming step carried over and wrote back (an erase pair's partner), with
    // what they were written back from, until the run takes them for its read-back.
    std::vector<std::pair<std::uint32_t, Stream>> Written_Back;
    // Where a programmed sector's data come from.
    bool Image_Is_Plain = false;     // a plain card image: from Card_Image
    bool Image_From_Bundle = false;  // generation 6: from the bundle file
    std::uint16_t Image_Sector_Count = 0;
    bool Source_Is_Card = false;  // after a compaction: every sector from Card_Image
    std::vector<SectorRecord> Sector_Table;
    // Told of every generation-VI unit programmed, with its bytes: the window hands it to the
    // run's read-back record, which lives above this layer.
    std::function<void(std::uint32_t unit, std::span<const std::uint8_t> block)> Unit_Written;
};

}  // namespace kadexa
