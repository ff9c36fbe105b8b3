// The device state every device operation reads: which cartridge is attached, its size and
// geometry, and the in-memory sector images moved to and from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kadexa {

using Stream = std::vector<std::uint8_t>;

struct DeviceState {
    bool Device_Connected = false;
    // 0 Kadexa I .. 4 Kadexa V, 5 Kadexa VI in command mode, 6 Kadexa VI before it.
    std::uint8_t Device_Generation = 0;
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
};

struct ImageState {
    Stream Blank_Sector;  // 65536 x 0xFF
    Stream Zero_Sector;   // 65536 x 0x00
    Stream Mapping_Image;
    Stream Card_Image;
    Stream Partner_Save;
};

}  // namespace kadexa
