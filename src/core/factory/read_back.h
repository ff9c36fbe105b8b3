// The record of what a programming run wrote: each sector with a digest of the data it was
// meant to hold, kept after the run has let go of its sources, for a read-back to compare.
// Example: f.Written_Sectors.push_back({s, false, factory::sector_digest(block)});
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kadexa {

class TForm_MAIN;

struct WrittenSector {
    std::uint32_t sector = 0;
    bool raw = false;  // a physical sector of a mapped card, read without the mapping
    std::uint64_t digest = 0;
    bool carried = false;  // not the job's own: read and written back around an erase
};

struct ReadBackState {
    // The sectors the last programming run wrote, in the order written.
    std::vector<WrittenSector> Written_Sectors;
    // The sectors (as recorded) that the last read-back found different or unreadable.
    std::vector<WrittenSector> Read_Back_Differs;
};

namespace factory {

// 64-bit FNV-1a of a sector's bytes: any difference the line or the flash makes shows.
[[nodiscard]] std::uint64_t sector_digest(std::span<const std::uint8_t> block);

// Records what unit now holds, for a read-back: a unit written twice in a run (a table
// written again) is to hold its last bytes.
void record_unit_written(TForm_MAIN& f, std::uint32_t unit, std::span<const std::uint8_t> block);

// Reads of a sector that differs before the difference is reported.
inline constexpr int kReadBackTries = 3;

enum class ReadBackResult { Equal, Differs, NotRead };

// The written sector read back, again while it differs (up to kReadBackTries reads): a byte
// changed on the line is not one the flash holds.
[[nodiscard]] ReadBackResult read_back_sector(TForm_MAIN& f, const WrittenSector& w);

}  // namespace factory
}  // namespace kadexa
