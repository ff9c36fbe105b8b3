// KDX6_Rebuild_alloc_table: the repair of a generation-6 card whose allocation table disagrees
// with its intact directory (a cut between the two table writes leaves one): the table rebuilt
// from the directory, only its changed units written, and both tables read again.
#include <algorithm>

#include "core/commands/commit_to_card.h"
#include "core/fs6/fs6_texts.h"
#include "core/fs6/table_check.h"
#include "core/fs6/uat_rebuild.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// A job's plan still in memory is not what the card holds.
bool Tables_As_Read(const fs6::Tables& t) {
    for (const std::uint8_t d : t.UAT_Dirty)
        if (d != 0) return false;
    for (const fs6::KDX6_DirTable& e : t.Dir)
        if (e.DataDirty != 0 || e.EntryDirty != 0) return false;
    return true;
}

void Report(TForm_MAIN& f, const std::string& text) {
    f.Memo1.add(text);
    f.StaticText_Status2.caption = text;
}

}  // namespace

bool TForm_MAIN::KDX6_Rebuild_alloc_table() {
    if (Device_Generation != Generation::KDX6 || KDX6_Tables.Dir.empty()) return false;
    if (!Tables_As_Read(KDX6_Tables) && !(KDX6_Read_alloc_table() && KDX6_Function_ReadFAT()))
        return false;
    const fs6::UatRebuild r = fs6::rebuild_uat(KDX6_Tables);
    if (!r.ok()) {
        Report(*this, fs6::rebuild_refused_text(r.why));
        return false;
    }
    std::string short_texts;
    for (const fs6::ShortFile& s : r.short_files) {
        std::string name(fs6::node_name(KDX6_Tables.Dir[s.node]));
        std::replace(name.begin(), name.end(), '\n', ' ');
        Memo1.add(fs6::short_file_text(name));
        short_texts += (short_texts.empty() ? "" : "\n") + fs6::short_file_text(name);
    }
    const std::uint32_t units = fs6::adopt_uat(KDX6_Tables, r.entries);
    // Through the one commit to the card, so that its watcher sees the table write and a card
    // with an unfinished recovery record is refused.
    if (!commands::commit_to_card(
            *this, {.job = "allocation table rebuild", .report = commands::Report::Silent})) {
        Memo1.add(fs6::kRebuildNotWritten);
        return false;
    }
    // Card first: the repair counts only as the card reads back.
    const bool ok = KDX6_Read_alloc_table() && KDX6_Function_ReadFAT() &&
                    fs6::check_tables(KDX6_Tables).sound();
    Report(*this, ok ? fs6::rebuilt_text(units) : fs6::kRebuildNotRead);
    if (!short_texts.empty())
        dialogs.message_box(BoxKind::Warning, "Kadexa", short_texts, BoxButtons::Ok);
    return ok;
}

}  // namespace kadexa
