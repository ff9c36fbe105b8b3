// KDX6_Build_FAT_OUT_UI: the generation-6 tree as the card's catalogue, so that the lists
// work on it as on a FAT sector; what the walk found wrong is shown and logged.
#include "core/fs6/catalogue_walk.h"
#include "core/fs6/fs6_install_state.h"
#include "core/fs6/fs6_messages.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// One chain can have both findings and then gives two log lines and two boxes. The two length
// faults share a box text; only the log line tells them apart.
void report_chain(TForm_MAIN& f, const fs6::ChainFinding& c) {
    if (c.check.duplicate) {
        f.Memo1.add(fs6::kFindingPrefix + std::string("node ") + std::to_string(c.node) +
                    " shares a unit with another chain");
        f.dialogs.message_box(BoxKind::Information, "Kadexa", "Data sector duplicate!!!",
                              BoxButtons::Ok);
    }
    if (c.check.fault == fs6::ChainFault::None) return;
    f.Memo1.add(fs6::kFindingPrefix + std::string("node ") + std::to_string(c.node) +
                (c.check.fault == fs6::ChainFault::PastTable
                     ? " has a unit link past the card"
                     : " has a unit chain whose length is not its count"));
    f.dialogs.message_box(BoxKind::Information, "Kadexa", "Data length check error!!!",
                          BoxButtons::Ok);
}

// Logs without a box of its own. The walk stops at its first bad link, so one rebuild logs at most
// one such line.
void report_link(TForm_MAIN& f, const fs6::LinkFinding& l) {
    f.Memo1.add(fs6::kFindingPrefix + std::string("node ") + std::to_string(l.from) +
                (l.fault == fs6::LinkFault::Cycle ? " links back to node "
                                                  : " links past the table to node ") +
                std::to_string(l.to));
}

}  // namespace

bool TForm_MAIN::KDX6_Build_FAT_OUT_UI() {
    FatHeader_CARD = {};
    FatData_CARD.clear();
    fs6_install().Tree_Errors = 0;

    fs6::CatalogueListing listing = fs6::catalogue_walk(KDX6_Tables, Edition == kEditionCustomer);
    if (listing.entries.size() > SlotArray<KDX_FatData>::kMaxSlots)
        listing.entries.resize(SlotArray<KDX_FatData>::kMaxSlots);
    for (const fs6::ChainFinding& c : listing.chains) report_chain(*this, c);
    for (const fs6::LinkFinding& l : listing.links) report_link(*this, l);
    fs6_install().Tree_Errors = listing.tree_errors;
    if (fs6_install().Tree_Errors > 1) fs6::show_fat_bad(*this);

    const auto n = static_cast<std::int32_t>(listing.entries.size());
    FatHeader_CARD.EntryCount = n;
    FatData_CARD.assign(listing.entries);
    FatHeader_OUT = FatHeader_CARD;
    FatHeader_OUT.SectorTotal = static_cast<std::uint16_t>(Device_SectorCount);
    FatData_OUT.clear();
    FatData_OUT.assign(listing.entries);
    return true;
}

}  // namespace kadexa
