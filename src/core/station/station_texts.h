// The station tab's own texts in the four languages of the message tables.
// Example: station_text(StationText::kFind, kJapanese)
#pragma once

#include <cstdint>
#include <string>

namespace kadexa::station {

enum class StationText : std::uint8_t {
    kTab,
    kFind,
    kLoad,
    kInstallAll,
    kInstallSelected,
    kPort,
    kGeneration,
    kSerial,
    kState,
    kFault,
    kTime,
    kWaiting,
    kWorking,
    kDone,
    kFailed,
    kFiles,
    kNoFiles,
    kNoCards,
    kNoneSelected,
    kCount
};

[[nodiscard]] std::string station_text(StationText text, std::uint8_t language);

// Every text of one language, for the language tables' checks.
[[nodiscard]] const char* const* station_texts(std::uint8_t language);

}  // namespace kadexa::station
