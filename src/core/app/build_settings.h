// The two constants of a build, Edition and Language, and what follows from them directly.
#pragma once

#include <cstdint>

namespace kadexa {

// 0 R&D debug tool, 1 R&D tool, 2 customer file manager, 3 BMW installer, 4 auto-update.
enum Edition : std::uint8_t {
    kEditionDebug = 0,
    kEditionRD = 1,
    kEditionCustomer = 2,
    kEditionBMW = 3,
    kEditionAutoUpdate = 4
};
// 0 English, 1 Traditional Chinese, 2 Simplified Chinese, 3 Japanese.
enum Language : std::uint8_t {
    kEnglish = 0,
    kTraditionalChinese = 1,
    kSimplifiedChinese = 2,
    kJapanese = 3
};

struct BuildSettings {
    std::uint8_t Edition = kEditionCustomer;
    std::uint8_t Language = kEnglish;
};

// Further tries after the first: 0 means a single attempt.
constexpr unsigned retry_count_for(std::uint8_t edition) {
    return edition <= kEditionRD ? 5u : edition == kEditionCustomer ? 10u : 0u;
}

}  // namespace kadexa
