// The guard of the commands that rewrite the catalogue: a working catalogue with findings
// (entries past the card, entries sharing sectors) is not written back over the card's.
#include <algorithm>

#include "core/catalogue/catalogue_checks.h"
#include "core/tform_main.h"

namespace kadexa {

bool TForm_MAIN::Catalogue_Refused(const std::string& refusal) {
    const auto count = static_cast<std::size_t>(std::max(FatHeader_OUT.EntryCount, 0));
    const std::vector<catalogue::FatFinding> findings =
        catalogue::check_catalogue_entries(FatData_OUT.first(count), Device_SectorCount);
    if (findings.empty()) return false;
    for (const catalogue::FatFinding& finding : findings)
        Memo1.add(catalogue::finding_text(finding));
    dialogs.message_box(BoxKind::Error, "Kadexa",
                        "The card's catalogue is damaged (" +
                            catalogue::finding_text(findings.front()) + "); " + refusal,
                        BoxButtons::Ok);
    return true;
}

}  // namespace kadexa
