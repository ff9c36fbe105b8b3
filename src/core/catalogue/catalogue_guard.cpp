// The guard of the commands that rewrite the catalogue: a catalogue that could not be read is
// unknown, not empty, and is never written over (a re-read is offered); a working catalogue
// with findings (entries past the card, entries sharing sectors; on generation VI units in
// two chains) is not written back over the card's.
#include <algorithm>

#include "core/catalogue/catalogue_checks.h"
#include "core/fs6/table_check.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

std::vector<std::string> working_findings(const TForm_MAIN& f) {
    if (f.Device_Generation == Generation::KDX6) return fs6::shared_unit_texts(f.KDX6_Tables);
    const auto count = static_cast<std::size_t>(std::max(f.FatHeader_OUT.EntryCount, 0));
    std::vector<std::string> out;
    for (const catalogue::FatFinding& finding :
         catalogue::check_catalogue_entries(f.FatData_OUT.first(count), f.Device_SectorCount))
        out.push_back(catalogue::finding_text(finding));
    return out;
}

constexpr const char* kUnknown =
    "The card's catalogue could not be read, so what the card holds "
    "is not known; ";

void read_card_again(TForm_MAIN& f) {
    if (is_mapped(f.Device_Generation)) f.Function_Read_MAPPING_TABLE();
    f.Function_ReadFAT();
}

// True when the command must stop: the catalogue is still unknown after the re-read offered,
// or it was read again and reread_continues is false (the user's choice was made on the old
// lists).
bool unknown_refused(TForm_MAIN& f, const std::string& refusal, bool reread_continues) {
    // Generation VI reads its own tables; the flag belongs to the FAT and mapping-table reads.
    if (f.Device_Generation == Generation::KDX6 || !f.Catalogue_Unknown) return false;
    const std::string question = kUnknown + refusal + " Read the card again?";
    if (f.dialogs.message_box(BoxKind::Error, "Kadexa", question, BoxButtons::YesNo) !=
        BoxAnswer::Yes)
        return true;
    read_card_again(f);
    if (f.Catalogue_Unknown) {
        f.dialogs.message_box(BoxKind::Error, "Kadexa",
                              std::string(kUnknown) + refusal +
                                  " A fresh catalogue is written only after the card is erased "
                                  "(All Erase), which clears all its software.",
                              BoxButtons::Ok);
        return true;
    }
    if (reread_continues) return false;
    f.dialogs.message_box(
        BoxKind::Information, "Kadexa",
        "The card's catalogue was read again; " + refusal + " Choose again from the card's list.",
        BoxButtons::Ok);
    return true;
}

}  // namespace

bool TForm_MAIN::Catalogue_Refused(const std::string& refusal, bool reread_continues) {
    if (unknown_refused(*this, refusal, reread_continues)) return true;
    const std::vector<std::string> findings = working_findings(*this);
    if (findings.empty()) return false;
    for (const std::string& finding : findings) Memo1.add(finding);
    dialogs.message_box(BoxKind::Error, "Kadexa",
                        "The card's catalogue is damaged (" + findings.front() + "); " + refusal,
                        BoxButtons::Ok);
    return true;
}

}  // namespace kadexa
