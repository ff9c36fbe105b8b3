// Function_Read_MAPPING_TABLE: the lowest valid copy of the mapping table on a mapped card,
// or a fresh table when none is valid, and the in-use bytes that follow from it. A copy that
// fails its test is read again before it is judged; when the card holds a table that none of
// the reads gave, the catalogue is unknown rather than empty.
#include <algorithm>
#include <cstdio>

#include "core/app/message_ids.h"
#include "core/catalogue/card_read_guard.h"
#include "core/catalogue/mapping_table_format.h"
#include "core/catalogue/mapping_usage.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr int kAttempts = 4;
// Reads of one pair before a copy that is not erased is judged invalid.
constexpr int kCopyReads = 3;

std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

void log_read_error(TForm_MAIN& f, std::uint16_t sector) {
    f.Memo1.add("READ MAPPING TABLE!--read err" + hex4(sector));
}

// One attempt at the current pair: the two sectors when both delivered, else what came.
// four_pairs: the second sector is read first and must carry the marker; without it only the
// second sector is kept, to tell an erased pair from a damaged one.
catalogue::MappingCopyRead read_pair(TForm_MAIN& f, bool four_pairs, bool& delivered) {
    catalogue::MappingCopyRead copy;
    const catalogue::CardReadGuard guard(f);
    if (four_pairs) {
        delivered = f.Function_ReadSector(f.MapSector_B, true);
        if (!delivered)
            log_read_error(f, f.MapSector_B);
        else if (!catalogue::has_marker(f.Bulk_Stream)) {
            copy.b = f.Bulk_Stream;
            return copy;
        }
    }
    delivered = f.Function_ReadSector(f.MapSector_A, true);
    if (!delivered) {
        log_read_error(f, f.MapSector_A);
        log_read_error(f, f.MapSector_B);
        return copy;
    }
    copy.a = f.Bulk_Stream;
    delivered = f.Function_ReadSector(f.MapSector_B, true);
    if (!delivered) {
        log_read_error(f, f.MapSector_B);
        copy.a.clear();
        return copy;
    }
    copy.b = f.Bulk_Stream;
    return copy;
}

bool erased(const std::vector<std::uint8_t>& sector) {
    return std::all_of(sector.begin(), sector.end(), [](std::uint8_t b) { return b == 0xFF; });
}

// A pair that never held a table: what its reads delivered is all 0xFF.
bool erased_pair(const catalogue::MappingCopyRead& copy) {
    return (!copy.a.empty() || !copy.b.empty()) && erased(copy.a) && erased(copy.b);
}

// The mappings that name a physical sector past the card are listed; the pruning after the
// FAT read drops them, and a read through them is refused.
void show_mapping_findings(TForm_MAIN& f) {
    const auto findings = catalogue::mapping_findings(f.Mapping_Table, f.Device_SectorCount);
    for (const catalogue::MappingFinding& finding : findings)
        f.Memo1.add(catalogue::mapping_finding_text(finding));
    if (!findings.empty())
        f.StaticText_Status2.caption = catalogue::mapping_finding_text(findings.front());
}

}  // namespace

bool TForm_MAIN::Function_Read_MAPPING_TABLE() {
    using namespace catalogue;
    const bool four_pairs = Device_Generation != Generation::KDX4;
    bool delivered = false;
    bool found = false;
    bool all_erased = true;
    for (int i = 0; i < kAttempts && !found; ++i) {
        if (four_pairs) {
            const unsigned a = MapFirst_A + 2u * static_cast<unsigned>(i);
            if (a > MapLast_A) break;
            MapSector_A = static_cast<std::uint16_t>(a);
            MapSector_B = static_cast<std::uint16_t>(MapFirst_B + 2u * static_cast<unsigned>(i));
        }
        Memo1.add("READ MAPPING TABLE!" + hex4(MapSector_A) + "," + hex4(MapSector_B));
        // A byte changed on the line fails the copy's sum as a damaged copy does: only an
        // erased pair is taken at its first read.
        bool pair_erased = false;
        for (int r = 0; r < kCopyReads && !found; ++r) {
            show_reading_wait(*this, Message_Cache[msg::kGettingFat]);
            const MappingCopyRead copy = read_pair(*this, four_pairs, delivered);
            Form_Wait.ProgressBar_Wait.position = Form_Wait.ProgressBar_Wait.max;
            pair_erased = erased_pair(copy);
            if (pair_erased) break;
            if (copy.a.empty() || copy.b.empty()) continue;
            const MappingChoice choice = choose_mapping_copy(std::span(&copy, 1));
            found = choice.found;
            Mapping_Table = choice.table;
        }
        all_erased = all_erased && pair_erased;
        // Generation IV has one copy.
        if (!four_pairs) break;
    }
    Table_Unknown = !found && !all_erased;
    Catalogue_Unknown = Table_Unknown;
    if (!found) {
        Memo1.add("MAPPING TABLE not exist");
        StaticText_Status2.caption = Message_Cache[msg::kFatNotExist];
        if (Table_Unknown)
            Memo1.add(
                "The card holds a mapping table that could not be read: its catalogue is "
                "not known");
        Mapping_Table = fresh_mapping_table();
    } else {
        Memo1.add("MAPPING TABLE EXIST");
        show_mapping_findings(*this);
    }
    // The in-use bytes follow the card's table alone now: nothing is held back as retired.
    Sector_Used = sector_use_from_table(Mapping_Table, Device_SectorCount);
    Retired_Sectors.clear();
    Form_Wait.Close();
    FatLoaded = true;
    return delivered;
}

}  // namespace kadexa
