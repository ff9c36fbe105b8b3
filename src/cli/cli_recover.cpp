// kadexa-cli recover: the card's recovery record after a cut write job, applied (completed or
// put back, asked unless --yes or --no) or, with --discard, removed unapplied.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/cli.h"
#include "cli/cli_answers.h"
#include "cli/cli_card.h"
#include "cli/cli_dialogs.h"
#include "cli/cli_output.h"
#include "cli/interrupt.h"
#include "core/commands/journal_recovery.h"

namespace kadexa::cli {

namespace {

using Json = nlohmann::json;

struct RecoverArgs {
    Answers answers;
    bool json = false;
    bool discard = false;
};

const char* outcome_name(commands::RecoveryOutcome o) {
    switch (o) {
        case commands::RecoveryOutcome::NoRecord:
            return "none";
        case commands::RecoveryOutcome::Recovered:
            return "recovered";
        case commands::RecoveryOutcome::Discarded:
            return "discarded";
        case commands::RecoveryOutcome::Damaged:
            return "damaged";
        case commands::RecoveryOutcome::Failed:
            return "failed";
    }
    return "failed";
}

const char* kind_name(commands::RecoveryKind k) {
    switch (k) {
        case commands::RecoveryKind::Complete:
            return "completed";
        case commands::RecoveryKind::PutBack:
            return "put back";
        case commands::RecoveryKind::Discard:
            return "discarded";
    }
    return "";
}

// The outcome as a sentence, or as the document a script reads; the exit says success.
int report(const TForm_MAIN& f, const RecoverArgs& a, const std::string& outcome,
           const std::string& text, const Json& extra, bool ok) {
    if (a.json) {
        Json j = {{"generation", generation_name(f.Device_Generation)},
                  {"serial", f.Device_SN_Text},
                  {"outcome", outcome},
                  {"text", text}};
        j.update(extra);
        std::fprintf(out(), "%s\n", j.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
    } else {
        std::fprintf(ok ? out() : err(), "%s%s\n", ok ? "" : "kadexa-cli: ", text.c_str());
    }
    return ok ? kExitOk : kExitFailed;
}

int run_recover(const Options& options, const RecoverArgs& a) {
    CliSession session(options);
    // A cut job may leave a card whose catalogue does not read: it is identified all the same.
    const bool found = session.detect();
    if (interrupt_signal() != 0) return interrupted(session, "nothing written");
    session.end_progress();
    TForm_MAIN& f = session.form();
    if (f.Device_SN_Text.empty()) {
        if (!found) return detect_or_exit(session);
        return report(f, a, "none", "The card has no serial number: no record can be its own", {},
                      false);
    }
    const commands::StoredRecord stored = commands::card_record(f);
    if (a.discard) {
        if (!stored.open() && !stored.damaged())
            return report(f, a, "none", "No recovery record for this card", {}, true);
        if (const std::string why = commands::discard_card_record(f); !why.empty())
            return report(f, a, "failed", "The recovery record could not be removed: " + why, {},
                          false);
        return report(f, a, "discarded",
                      "The recovery record was discarded; nothing was written to the card", {},
                      true);
    }
    if (!stored.open() && !stored.damaged())
        return report(f, a, "none", "No recovery record for this card", {}, true);
    Json facts;
    if (stored.open()) {
        facts = {{"job", std::string(commands::job_name(stored.record.job))},
                 {"started", stored.record.started}};
        const std::optional<bool> asked =
            given_answer(a.answers)
                ? given_answer(a.answers)
                : ask_on_terminal(commands::interrupted_question(stored.record));
        if (!asked.value_or(false)) {
            if (interrupt_signal() != 0) return interrupted(session, "nothing written");
            return report(f, a, "declined",
                          std::string("Nothing written; the recovery record is kept") +
                              (asked ? "" : " (confirm with --yes)"),
                          facts, false);
        }
    }
    const commands::RecoveryReport r = commands::recover_card(f);
    session.end_progress();
    facts["sectors_written"] = r.sectors_written;
    if (r.outcome == commands::RecoveryOutcome::Recovered) facts["kind"] = kind_name(r.kind);
    return report(f, a, outcome_name(r.outcome), r.text, facts,
                  r.outcome == commands::RecoveryOutcome::Recovered);
}

}  // namespace

void add_recover_command(CommandSet& set) {
    const Options& options = set.options();
    auto args = std::make_shared<RecoverArgs>();
    CLI::App& c = set.add(
        "recover",
        "put right a card whose last write job was cut (unplugged, a power cut): the job is "
        "completed when all its data were written, else the card's state before is put back, "
        "then the card is read again (asks unless --yes or --no)",
        [&options, args] { return run_recover(options, *args); });
    add_answers(c, args->answers);
    c.add_flag("--json", args->json, "print the outcome as JSON");
    c.add_flag("--discard", args->discard,
               "remove the card's recovery record without applying it (a damaged one too)");
}

}  // namespace kadexa::cli
