// Recovery of a card whose last write job was cut: its record found by serial, the card
// compared with it, the job completed or the old state put back, the card read again.
// Example: if (card_record(f).open()) RecoveryReport r = recover_card(f);
#pragma once

#include <string>

#include "core/commands/journal_plan.h"
#include "core/commands/journal_store.h"

namespace kadexa {
class TForm_MAIN;
}

namespace kadexa::commands {

enum class RecoveryOutcome {
    NoRecord,   // nothing to recover
    Recovered,  // kind says how; the record is closed and the card read again
    Discarded,  // the card was changed since: the record removed unapplied
    Damaged,    // the record itself is cut or altered: not applied, kept for a discard
    Failed,     // the card could not be written back or read: the record stays open
};

struct RecoveryReport {
    RecoveryOutcome outcome = RecoveryOutcome::NoRecord;
    RecoveryKind kind = RecoveryKind::PutBack;
    JournalJob job = JournalJob::Install;
    std::int64_t started = 0;
    unsigned sectors_written = 0;
    std::string text;  // one sentence for the person
};

// The record kept for the identified card (Device_SN_Text) in the data folder.
[[nodiscard]] StoredRecord card_record(const TForm_MAIN& f);
// "The last install on this card was interrupted at …: restore it?"
[[nodiscard]] std::string interrupted_question(const JournalRecord& r);
// What info and detect say of the card's record; empty when it has none.
[[nodiscard]] std::string open_record_notice(const TForm_MAIN& f);
// The refusal of a write command on a card with an open or damaged record; empty: allowed.
[[nodiscard]] std::string write_refusal(const TForm_MAIN& f);
// Compares, completes or puts back, reads the card again. A cut during it leaves the record
// open, so the next recovery runs again from the same record.
RecoveryReport recover_card(TForm_MAIN& f);
// Removes the card's record unapplied; the reason on failure.
[[nodiscard]] std::string discard_card_record(const TForm_MAIN& f);
// The window's offer after a detection: the question through the Dialogs port, the recovery
// on Yes and a box with its outcome; a damaged record is shown, never applied.
void offer_recovery(TForm_MAIN& f);

}  // namespace kadexa::commands
