// Function_Read_MAPPING_TABLE: the lowest valid copy of the mapping table on a mapped card,
// or a fresh table when none is valid, and the in-use bytes that follow from it.
#include <cstdio>

#include "core/app/message_ids.h"
#include "core/catalogue/card_read_guard.h"
#include "core/catalogue/mapping_table_format.h"
#include "core/catalogue/mapping_usage.h"
#include "core/tform_main.h"

namespace kadexa {

namespace {

constexpr int kAttempts = 4;

std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

void log_read_error(TForm_MAIN& f, std::uint16_t sector) {
    f.Memo1.add("READ MAPPING TABLE!--read err" + hex4(sector));
}

// One attempt at the current pair: the two sectors when both delivered, else what came.
// four_pairs: the second sector is read first and must carry the marker.
catalogue::MappingCopyRead read_pair(TForm_MAIN& f, bool four_pairs, bool& delivered) {
    catalogue::MappingCopyRead copy;
    const catalogue::CardReadGuard guard(f);
    if (four_pairs) {
        delivered = f.Function_ReadSector(f.MapSector_B, true);
        if (!delivered)
            log_read_error(f, f.MapSector_B);
        else if (!catalogue::has_marker(f.Bulk_Stream))
            return copy;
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
    for (int i = 0; i < kAttempts; ++i) {
        if (four_pairs) {
            const unsigned a = MapFirst_A + 2u * static_cast<unsigned>(i);
            if (a > MapLast_A) break;
            MapSector_A = static_cast<std::uint16_t>(a);
            MapSector_B = static_cast<std::uint16_t>(MapFirst_B + 2u * static_cast<unsigned>(i));
        }
        Memo1.add("READ MAPPING TABLE!" + hex4(MapSector_A) + "," + hex4(MapSector_B));
        show_reading_wait(*this, Message_Cache[msg::kGettingFat]);
        const MappingCopyRead copy = read_pair(*this, four_pairs, delivered);
        Form_Wait.ProgressBar_Wait.position = Form_Wait.ProgressBar_Wait.max;
        if (copy.a.empty() || copy.b.empty()) continue;
        const MappingChoice choice = choose_mapping_copy(std::span(&copy, 1));
        found = choice.found;
        Mapping_Table = choice.table;
        // Generation IV has one copy: a complete one ends the attempts, valid or not.
        if (found || !four_pairs) break;
    }
    if (!found) {
        Memo1.add("MAPPING TABLE not exist");
        StaticText_Status2.caption = Message_Cache[msg::kFatNotExist];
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
