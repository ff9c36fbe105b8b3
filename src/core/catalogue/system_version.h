// The system-version rule of the FAT read: an "OBDII" entry of the "91"/"51" series older than
// V3.5 makes the card too old for further installations (fault kSystemTooOld).
// Example: if (system_too_old(entry)) SystemTooOld = 1;
#pragma once

#include "core/catalogue/fat_record.h"

namespace kadexa::catalogue {

// Name exactly "OBDII", Version beginning "91" or "51", and at the first "V" or "v" of Version
// a "." two places on: too old when the digit after the "V" is below 3, or is 3 and the
// character after the "." is below 5. Without such a "V" or "." never too old. A "." in the
// last place leaves no minor digit, which counts as below 5.
[[nodiscard]] bool system_too_old(const KDX_FatData& entry);

}  // namespace kadexa::catalogue
