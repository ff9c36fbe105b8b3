// The read of a sector whose bytes are to be programmed again (an erase pair's partner, a
// compaction's carry, a backup a restore may write): generations III to VI carry no check
// value on their data, so the sector is read until two of its reads agree byte for byte.
// Example: if (!device::read_sector_proven(f, s, false)) return false;  // said in Memo1
#pragma once

#include <cstdint>
#include <string>

namespace kadexa {
class TForm_MAIN;
}

namespace kadexa::device {

// Reads in all before a sector is judged unreadable: two that agree are needed.
inline constexpr int kProvenReadLimit = 4;

// Function_ReadSector until two reads deliver the same 65536 bytes (one read on I
// and II, whose line carries a check of every sector); they stay in Bulk_Stream. False with
// Bulk_Stream empty, the sector remembered and the reason logged when none agree.
[[nodiscard]] bool read_sector_proven(TForm_MAIN& f, std::uint32_t sector, bool raw);

// "Sector N could not be read reliably ..." for the last sector that failed a proven read
// since the last forget_unreliable_read, or empty.
[[nodiscard]] std::string unreliable_read_text(const TForm_MAIN& f);
void forget_unreliable_read(TForm_MAIN& f);

}  // namespace kadexa::device
