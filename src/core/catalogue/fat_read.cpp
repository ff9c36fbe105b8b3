// Function_ReadFAT: the card's FAT sector into the catalogue as read and the working
// catalogue, with the system-version check, the checks of a damaged catalogue and the
// pruning of the mapping table on mapped cards. The sector is read proven, for every command
// that changes the catalogue writes it back; one that is neither a FAT sector nor erased
// leaves the catalogue unknown.
#include <algorithm>

#include "core/app/fault_codes.h"
#include "core/app/message_ids.h"
#include "core/catalogue/card_read_guard.h"
#include "core/catalogue/fat_sector.h"
#include "core/catalogue/mapping_usage.h"
#include "core/catalogue/system_version.h"
#include "core/device/proven_read.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

void warn_system_too_old(TForm_MAIN& f) {
    f.dialogs.message_box(BoxKind::Warning, "Kadexa",
                          f.Msg_A(msg::kSystemTooOld) + " " + f.Message_Cache[msg::kFaultCode] +
                              std::string(fault::kSystemTooOld),
                          BoxButtons::Ok);
}

// Every entry by name and range; an old system software sets SystemTooOld with its box.
void log_entries(TForm_MAIN& f, const std::vector<KDX_FatData>& entries) {
    for (const KDX_FatData& e : entries) {
        f.Memo1.add(catalogue::fat_text(e.Name));
        f.Memo1.add(catalogue::fat_entry_log_line(e));
        if (catalogue::system_too_old(e)) {
            f.SystemTooOld = true;
            warn_system_too_old(f);
        }
    }
}

// What is wrong with the card's catalogue or table goes to the log; the first finding stays
// on the detail line.
void show_findings(TForm_MAIN& f, const std::vector<std::string>& findings) {
    for (const std::string& line : findings) f.Memo1.add(line);
    if (!findings.empty()) f.StaticText_Status2.caption = findings.front();
}

bool erased(const Stream& sector) {
    return std::all_of(sector.begin(), sector.end(), [](std::uint8_t b) { return b == 0xFF; });
}

void prune_mapping(TForm_MAIN& f, std::size_t n) {
    catalogue::PrunedMapping p = catalogue::prune_mapping_table(
        f.Mapping_Table, f.FatData_OUT.first(n), f.Device_SectorCount);
    f.Mapping_Table = std::move(p.table);
    f.Sector_Used = std::move(p.used);
    f.Retired_Sectors.clear();
}

}  // namespace

bool TForm_MAIN::Function_ReadFAT() {
    const std::string getting = Message_Cache[msg::kGettingFat];
    Memo1.add(getting);
    catalogue::show_reading_wait(*this, getting);
    bool read_ok = false;
    {
        const catalogue::CardReadGuard guard(*this);
        read_ok = device::read_sector_proven(*this, 1, false);
        Form_Wait.ProgressBar_Wait.position = Form_Wait.ProgressBar_Wait.max;
    }
    const bool through_unknown_table = is_mapped(Device_Generation) && Table_Unknown;

    SystemTooOld = false;
    Source_Is_Card = false;
    Compaction_Chunks.clear();
    FatData_CARD.clear();
    FatHeader_CARD = {};
    if (!read_ok || Bulk_Stream.empty()) {
        Catalogue_Unknown = true;
        Form_Wait.Close();
        Memo1.add(Message_Cache[msg::kGettingFatFail]);
        StaticText_Status2.caption = Message_Cache[msg::kGettingFatFail];
        return false;
    }

    const catalogue::FatSectorRead read =
        catalogue::read_fat_sector(Bulk_Stream, Device_SectorCount);
    FatHeader_CARD = read.header;
    FatData_CARD.assign(read.entries);
    std::vector<std::string> findings;
    if (read.signature_found) {
        log_entries(*this, read.entries);
        for (const catalogue::FatFinding& finding : read.findings)
            findings.push_back(catalogue::finding_text(finding));
    } else {
        Memo1.add(Message_Cache[msg::kFatNotExist]);
        StaticText_Status2.caption = Message_Cache[msg::kFatNotExist];
    }
    Catalogue_Unknown = through_unknown_table || (!read.signature_found && !erased(Bulk_Stream));
    if (Catalogue_Unknown && !through_unknown_table)
        Memo1.add(
            "The card's FAT sector holds no catalogue and is not erased: its catalogue is "
            "not known");

    FatHeader_OUT = {};
    FatHeader_OUT.Signature = FatHeader_CARD.Signature;
    FatHeader_OUT.FormatWord = FatHeader_CARD.FormatWord;
    FatHeader_OUT.SectorTotal = FatHeader_CARD.SectorTotal;
    FatHeader_OUT.EntryCount = FatHeader_CARD.EntryCount;
    FatData_OUT.clear();
    FatData_OUT.assign(read.entries);
    if (is_mapped(Device_Generation)) prune_mapping(*this, read.entries.size());

    Form_Wait.Close();
    Memo1.add(Message_Cache[msg::kGettingFatOk]);
    StaticText_Status2.caption = Message_Cache[msg::kGettingFatOk];
    StaticText_Status1.caption.clear();
    show_findings(*this, findings);
    NewMark_OUT.clear();
    ItemFAT_OUT();
    Function_FatDelIN();
    FatLoaded = true;
    return true;
}

}  // namespace kadexa
