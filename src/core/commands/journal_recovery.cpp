// recover_card and its doors: the record checked against the card it names, the plan made
// from what the card holds now, the writes read back, then the card's catalogue read again.
#include "core/commands/journal_recovery.h"

#include <ctime>
#include <optional>

#include "core/commands/journal_sector_io.h"
#include "core/device/detect_ui.h"
#include "core/window/tform_main.h"

namespace kadexa::commands {

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string local_time(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return "an unknown time";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
    return text;
}

// The catalogue as detection reads it; false when it does not read.
bool read_card_again(TForm_MAIN& f) {
    const bool ok = (!is_mapped(f.Device_Generation) || f.Function_Read_MAPPING_TABLE()) &&
                    f.Function_ReadFAT() && !f.Catalogue_Unknown;
    f.Device_Connected = ok;
    if (ok)
        UI_Device_Connected(f);
    else
        UI_Device_Not_Connected(f);
    return ok;
}

RecoveryReport finish(RecoveryReport r, RecoveryOutcome outcome, std::string text) {
    r.outcome = outcome;
    r.text = std::move(text);
    return r;
}

}  // namespace

StoredRecord card_record(const TForm_MAIN& f) {
    if (f.Device_SN_Text.empty()) return {};
    return load_record(f.Program_Dir, f.Device_SN_Text);
}

std::string interrupted_question(const JournalRecord& r) {
    return "The last " + std::string(job_name(r.job)) + " on this card was interrupted at " +
           local_time(r.started) + ": restore it?";
}

std::string open_record_notice(const TForm_MAIN& f) {
    const StoredRecord s = card_record(f);
    if (s.open())
        return "recovery record open: the last " + std::string(job_name(s.record.job)) +
               " on this card was interrupted at " + local_time(s.record.started);
    if (s.damaged()) return "recovery record damaged (" + s.problem + "): not applied";
    return {};
}

std::string write_refusal(const TForm_MAIN& f) {
    const StoredRecord s = card_record(f);
    if (!s.open() && !s.damaged()) return {};
    return "This card has an unfinished recovery record: recover it or discard it before "
           "writing to the card";
}

std::string discard_card_record(const TForm_MAIN& f) {
    return remove_record(f.Program_Dir, f.Device_SN_Text);
}

RecoveryReport recover_card(TForm_MAIN& f) {
    RecoveryReport report;
    const StoredRecord stored = card_record(f);
    if (stored.damaged())
        return finish(report, RecoveryOutcome::Damaged,
                      "The recovery record of this card is damaged (" + stored.problem +
                          "): it was not applied");
    if (!stored.open()) return finish(report, RecoveryOutcome::NoRecord, "No recovery record");
    const JournalRecord& r = stored.record;
    report.job = r.job;
    report.started = r.started;
    const std::string job = std::string(job_name(r.job));
    auto discard = [&](const std::string& why) {
        const std::string removed = discard_card_record(f);
        return finish(
            report, RecoveryOutcome::Discarded,
            "The recovery record of the " + job + " of " + local_time(r.started) +
                " was discarded, not applied: " + why +
                (removed.empty() ? "" : " (the record could not be removed: " + removed + ")"));
    };
    if (r.generation != generation_code(f.Device_Generation) ||
        r.card_sectors != f.Device_SectorCount)
        return discard("the card's generation or size is not the one the record names");
    f.Report_Phase("Recovering the interrupted " + job);
    std::vector<std::optional<Bytes>> now;
    for (const JournalSector& s : r.sectors) now.push_back(read_saved_sector(f, s.sector));
    const RecoveryPlan plan = plan_recovery(r, now);
    report.kind = plan.kind;
    if (plan.kind == RecoveryKind::Discard)
        return discard("the card was changed since (" + plan.reason + ")");
    if (!plan.writes.empty() && !write_saved_sectors(f, plan.writes)) {
        f.Report_Result("Recovery failed", false);
        return finish(report, RecoveryOutcome::Failed,
                      "The card could not be written back: the recovery record is kept, and the "
                      "recovery can be tried again");
    }
    report.sectors_written = static_cast<unsigned>(plan.writes.size());
    if (const std::string why = discard_card_record(f); !why.empty())
        f.Memo1.add("The recovery record could not be removed: " + why);
    const bool read = read_card_again(f);
    const std::string done =
        plan.kind == RecoveryKind::Complete
            ? "The interrupted " + job + " was completed"
            : "The card's state before the interrupted " + job + " was put back";
    f.Report_Result(done, read);
    return finish(report, RecoveryOutcome::Recovered,
                  done + (read ? "" : "; the card's catalogue does not read yet"));
}

void offer_recovery(TForm_MAIN& f) {
    const StoredRecord stored = card_record(f);
    if (stored.damaged()) {
        f.dialogs.message_box(BoxKind::Warning, "Kadexa", recover_card(f).text, BoxButtons::Ok);
        return;
    }
    if (!stored.open()) return;
    if (f.dialogs.message_box(BoxKind::Confirmation, "Kadexa", interrupted_question(stored.record),
                              BoxButtons::YesNo) != BoxAnswer::Yes) {
        f.Memo1.add(write_refusal(f));
        return;
    }
    const RecoveryReport r = recover_card(f);
    f.dialogs.message_box(
        r.outcome == RecoveryOutcome::Recovered ? BoxKind::Information : BoxKind::Warning, "Kadexa",
        r.text, BoxButtons::Ok);
}

}  // namespace kadexa::commands
