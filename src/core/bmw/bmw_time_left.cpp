// The remaining-time texts of the installer screen.
#include "core/bmw/bmw_time_left.h"

#include "core/app/build_settings.h"

namespace kadexa::bmw {

TimeLeftText time_left_text(std::uint64_t ms, std::uint8_t language, bool small_screen) {
    if (ms < 1000) return {};
    // The division drops the part minute and the 1 counts it: 300 units are 300 * 279 = 83,700 ms,
    // giving 1 + 1 = 2. Exactly 60,000 ms also gives 2.
    const std::string minutes = std::to_string(ms / 60000 + 1);
    const std::string full = language == kTraditionalChinese ? "約剩" + minutes + "分鐘" + "完成"
                                                             : "Complete in " + minutes + "minutes";
    return {.label = small_screen ? "Complete in " + minutes + "min" : full, .factory_label = full};
}

}  // namespace kadexa::bmw
