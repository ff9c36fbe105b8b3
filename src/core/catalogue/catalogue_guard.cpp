// The guard of the commands that rewrite the catalogue: a working catalogue with findings
// (entries past the card, entries sharing sectors; on generation VI units in two chains) is
// not written back over the card's.
#include <algorithm>

#include "core/catalogue/catalogue_checks.h"
#include "core/fs6/table_check.h"
#include "core/tform_main.h"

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

}  // namespace

bool TForm_MAIN::Catalogue_Refused(const std::string& refusal) {
    const std::vector<std::string> findings = working_findings(*this);
    if (findings.empty()) return false;
    for (const std::string& finding : findings) Memo1.add(finding);
    dialogs.message_box(BoxKind::Error, "Kadexa",
                        "The card's catalogue is damaged (" + findings.front() + "); " + refusal,
                        BoxButtons::Ok);
    return true;
}

}  // namespace kadexa
