// The installer's data-set files, by vehicle: what each picture and software button loads,
// and the factory run's order. Names are relative to the data directory.
// Example: for (std::string_view file : bmw::kAllVehicles) f.BMWProgdata_update(...);
#pragma once

#include <array>
#include <string_view>

namespace kadexa::bmw {

inline constexpr std::string_view kE60 = "E60.BN2", kE65 = "E65.BN2", kE70 = "E70.BN2",
                                  kE89 = "E89.BN2", kE90 = "E90.BN2", kR56 = "R56.BN2";

// The last picture's run, in the order of the pictures.
inline constexpr std::array<std::string_view, 5> kAllVehicles = {kE90, kE60, kE65, kE70, kR56};

// Every set of the factory run, then the closing check bundle, installed visible.
inline constexpr std::array<std::string_view, 13> kFactorySets = {
    "R56.BN2",   "E65.BN2",   "E90-1.BN2", "E90-2.BN2", "E90-3.BN2", "E90-4.BN2", "E70-1.BN2",
    "E70-2.BN2", "E70-3.BN2", "E70-4.BN2", "E60-1.BN2", "E60-2.BN2", "E60-3.BN2"};
inline constexpr std::string_view kFactoryCheck = "BMWCHECK.bn2";

// The caption prefix of the factory panel while a set installs.
inline constexpr std::string_view kInstalling = "正在燒錄";

// The file's name without its extension ("E90-1" of "E90-1.BN2").
constexpr std::string_view base_name(std::string_view file) {
    return file.substr(0, file.rfind('.'));
}

}  // namespace kadexa::bmw
