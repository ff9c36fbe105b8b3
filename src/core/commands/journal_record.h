// The power-loss journal's record as a value, and its bytes: which write job ran on which card,
// every sector a step destroys that held something to keep, the catalogue after, the steps done.
// Example: auto bytes = encode_record(r); Result<JournalRecord> back = decode_record(bytes);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/result.h"

namespace kadexa::commands {

// The write jobs a record can belong to; the numbers are stored.
enum class JournalJob : std::uint8_t {
    Install = 1,
    Remove = 2,
    BundleInstall = 3,
    Compaction = 4,
    DownloadProgram = 5,
    AutoUpdate = 6,
    BmwInstall = 7,
    Logo = 8,
    Conversion = 9,
    Format = 10,
    CatalogueBlank = 11,
    Recovery = 12,
};

// The job's name in the program's texts ("install", "remove", ...).
[[nodiscard]] std::string_view job_name(JournalJob job);

// What a saved sector is to the card; the numbers are stored.
enum class SectorRole : std::uint8_t {
    Catalogue = 1,     // the FAT sector
    System = 2,        // sector 0, erased with the FAT sector in one pair
    MappingTable = 3,  // a half of the mapping table's pair
    AllocTable = 4,    // a unit of generation VI's allocation table
    DirTable = 5,      // a unit of generation VI's directory table
    Kept = 6,          // data of an entry the job keeps (a shared pair's neighbour)
    Overwritten = 7,   // an old entry's sector the job itself writes new data over
};

// One physical sector (a unit on generation VI) the job destroys or writes as its catalogue.
struct JournalSector {
    std::uint32_t sector = 0;
    SectorRole role = SectorRole::Kept;
    std::vector<std::uint8_t> before;  // what it held, read proven; empty: nothing to keep
    std::vector<std::uint8_t> after;   // what the job writes there; empty: not a catalogue write
    bool operator==(const JournalSector&) const = default;
};

struct JournalRecord {
    JournalJob job = JournalJob::Install;
    std::string serial;  // the card's serial as the program shows it
    std::uint8_t generation = 0;
    std::uint32_t card_sectors = 0;
    std::int64_t started = 0;      // seconds since 1970, when the job began
    std::uint32_t steps_done = 0;  // destructive steps finished
    // Every data step is done and the catalogue writes have begun: a recovery completes.
    bool data_done = false;
    std::vector<JournalSector> sectors;
    bool operator==(const JournalRecord&) const = default;
};

// Bounds the decoder holds any record to, so a damaged file costs bounded memory.
inline constexpr std::size_t kMaxJournalSectors = 512;
inline constexpr std::size_t kMaxSectorBytes = 65536;
inline constexpr std::size_t kMaxSerialBytes = 64;

[[nodiscard]] std::vector<std::uint8_t> encode_record(const JournalRecord& record);
// The record, or why the bytes are none: cut short, altered (the check value differs), of
// another version, or past the bounds above.
[[nodiscard]] Result<JournalRecord> decode_record(std::span<const std::uint8_t> bytes);
// The largest encoding decode_record accepts; a file longer than this is damaged unread.
[[nodiscard]] std::size_t max_record_bytes();

}  // namespace kadexa::commands
