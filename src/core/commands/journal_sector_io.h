// The journal's own sector reads and writes: physical sectors read proven, and whole sectors
// put back as they were saved, through each generation's sector commands.
// Example: if (auto bytes = read_saved_sector(f, 1)) ...; write_saved_sectors(f, plan.writes);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/commands/journal_plan.h"

namespace kadexa {
class TForm_MAIN;
}

namespace kadexa::commands {

// The physical sector's 65536 bytes, read until two reads agree (one on I and II); nullopt
// when no two agreed.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> read_saved_sector(TForm_MAIN& f,
                                                                         std::uint32_t sector);
// Each sector written with its bytes at its physical place, erased first where the card needs
// it (the pair's other sector carried over when it is not written too), then read back; true
// when every one reads back equal. Card_Image, Sector_Table and the table staging are kept.
[[nodiscard]] bool write_saved_sectors(TForm_MAIN& f, std::span<const SectorWrite> writes);

}  // namespace kadexa::commands
