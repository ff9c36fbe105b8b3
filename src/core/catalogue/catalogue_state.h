// State of the card catalogue of generations I to V: the FAT as read, the working catalogue
// the commands edit, their marks and flags, and the mapped space of the mapped cards.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/catalogue/fat_record.h"
#include "core/catalogue/mapped_space.h"
#include "core/catalogue/move_chunks.h"
#include "core/catalogue/slot_array.h"

namespace kadexa {

// The mapped space of generations IV and V is a part of the catalogue state.
struct CatalogueState : catalogue::MappedSpace {
    // The FAT as last read from the card.
    KDX_FatHeader FatHeader_CARD;
    SlotArray<KDX_FatData> FatData_CARD;
    // The working catalogue: the card plus what is queued for installation, minus what is
    // queued for removal; FatHeader_OUT.EntryCount slots, Kind 0 ones free.
    KDX_FatHeader FatHeader_OUT;
    SlotArray<KDX_FatData> FatData_OUT;
    SlotArray<std::uint8_t> NewMark_OUT;  // 1: the slot is not on the card yet
    // 1: the FatData_IN slot was installed and leaves the IN list at the next clean-up.
    std::array<std::uint8_t, 256> InstallDone_IN{};
    bool FatLoaded = false;     // set by every FAT read and every mapping-table read
    bool SystemTooOld = false;  // the card's system software takes no more installations
    // No copy of the mapping table could be read, though the card holds one (its pairs are
    // not erased): the table in memory is a stand-in, not the card's.
    bool Table_Unknown = false;
    // The card's catalogue could not be read (its table unknown, its FAT sector unreadable or
    // not erased yet without a signature): what the card holds is not known, and no command
    // may write a catalogue over it.
    bool Catalogue_Unknown = false;

    // The compaction of the run under way as chunks in the order they are programmed, with
    // what each destroys; empty without a compaction, after a second one in the same run, and
    // on generation III when an entry moves up (its run cannot follow the plan).
    std::vector<catalogue::MoveChunk> Compaction_Chunks;
};

}  // namespace kadexa
