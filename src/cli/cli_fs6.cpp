// The generation-6 file-system commands of kadexa-cli: format (a new, empty file system after
// the question) and fsck (both tables read and checked; nothing changed unless --repair, which
// rebuilds the allocation table from an intact directory, or else runs the free space check and
// the re-initialisation as their buttons do).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cli/cli.h"
#include "cli/cli_answers.h"
#include "cli/cli_card.h"
#include "cli/cli_texts.h"
#include "cli/interrupt.h"
#include "core/fs6/dir_table.h"
#include "core/fs6/fs6_texts.h"
#include "core/fs6/table_check.h"
#include "core/fs6/uat_rebuild.h"
#include "core/fs6/uat_table.h"

namespace kadexa::cli {

namespace {

using Json = nlohmann::ordered_json;

// Both commands detect the card, insist on generation 6 and then act through the session's one
// form. The card's two tables are read unit by unit into a CardTables, check_card turns that into
// a Report, and the report supplies the printed text, the JSON and the exit status. format writes
// first and is judged by reading the card back; fsck reads first, writes only under --repair and
// then reads again. The form's log is shared evidence: a line found past a remembered length shows
// that a format took place.
struct FormatArgs {
    Answers answers;
};

struct FsckArgs {
    bool json = false;
    bool repair = false;
    Answers answers;
};

// Detection that leaves an identified generation-VI card usable even when its tables could
// not be taken: the renewal detection offers is declined, the command decides what follows.
int detect_gen6(CliSession& session) {
    session.answer_questions(false);
    session.detect();
    if (interrupt_signal() != 0) return interrupted(session, tr("stopped after detection"));
    session.end_progress();
    if (session.form().Device_Generation == Generation::KDX6) return kExitOk;
    if (session.form().Device_Connected) {
        std::fprintf(stderr,
                     tr("kadexa-cli: the card is %s; only a Kadexa VI has this file system\n"),
                     generation_name(session.form().Device_Generation));
        return kExitFailed;
    }
    std::fprintf(stderr, tr("kadexa-cli: no Kadexa VI cartridge found\n"));
    return kExitNoCartridge;
}

// Both tables straight from the card, whatever they hold, into tables of the card's size.
struct CardTables {
    fs6::Tables tables;
    // The flags start false, so a step that was never reached counts as failed. uat_read stands
    // for all allocation units, marker for the last one alone.
    bool uat_read = false, marker = false, check_word = false;
    // dir_read tells whether the units came off the card, root whether unit 0 also decoded as ok.
    bool dir_read = false, root = false;
};

bool read_unit(TForm_MAIN& f, std::uint32_t unit) {
    return f.KDX6_Function_ReadSector(unit, false) && f.Bulk_Stream.size() == fs6::kUnitBytes;
}

// Empty only when the layout for this card size cannot be mounted. A failed read still returns
// tables, with the flags telling how far it got.
std::optional<CardTables> read_card_tables(TForm_MAIN& f) {
    const fs6::Layout l = fs6::layout_for(f.KDX6_N_max);
    if (!fs6::mountable(f.KDX6_N_max, l)) return std::nullopt;
    CardTables c{fs6::make_tables(f.KDX6_N_max)};
    fs6::Tables& t = c.tables;
    c.uat_read = true;
    for (std::uint32_t k = 0; k < t.T() && c.uat_read; ++k) {
        // The allocation table fills the last T units of the card: with N = 1000 and T = 4, k runs
        // over units 996 to 999.
        c.uat_read = read_unit(f, t.N - t.T() + k);
        if (c.uat_read) fs6::decode_uat_unit(f.Bulk_Stream, k, t.UnitAllocTable);
        if (c.uat_read && k + 1 == t.T()) c.marker = fs6::uat_marker_present(f.Bulk_Stream);
    }
    // Computed over the whole table, so it is tried only when all its units were read.
    c.check_word = c.uat_read && fs6::uat_check_ok(t.UnitAllocTable);
    c.dir_read = true;
    // The directory table starts at unit 0. The loop ends at the first unit that cannot be read or
    // does not decode as ok; in the second case dir_read stays true.
    for (std::uint32_t u = 0; u < t.D() && c.dir_read; ++u) {
        c.dir_read = read_unit(f, u);
        if (!c.dir_read) break;
        const fs6::DirUnitRead r = fs6::decode_dir_unit(f.Bulk_Stream, u, t.Dir);
        if (u == 0) c.root = r == fs6::DirUnitRead::ok;
        if (r != fs6::DirUnitRead::ok) break;
    }
    return c;
}

struct Report {
    CardTables card;
    fs6::TableCheck check;
    bool sound() const {
        return card.uat_read && card.marker && card.check_word && card.dir_read && card.root &&
               check.sound();
    }
    // The same tests as sound() with the check word turned round, so the two can never both be
    // true. It picks out the card that can be put right without clearing its software.
    bool stale_check_word_only() const {
        return !card.check_word && card.uat_read && card.marker && card.dir_read && card.root &&
               check.sound();
    }
};

Report check_card(CardTables card) {
    Report r{std::move(card), {}};
    // A wrong marker or check word does not prevent the check, but a table that was not read or a
    // bad root does. The check then keeps its default values, and sound() is false through the
    // same flags.
    if (r.card.uat_read && r.card.dir_read && r.card.root)
        r.check = fs6::check_tables(r.card.tables);
    return r;
}

Json report_json(const TForm_MAIN& f, const Report& r) {
    const fs6::Tables& t = r.card.tables;
    Json findings = Json::array();
    for (const fs6::Finding& x : r.check.findings)
        findings.push_back({{"kind", fs6::finding_kind_name(x.kind)}, {"text", x.text}});
    // Equal counts alone do not make free_space match: the count must also have ended without
    // overflow and without a broken chain.
    return {
        {"units", f.KDX6_N_max},
        {"layout",
         {{"aligned", t.layout.aligned},
          {"allocation_units", t.T()},
          {"dir_units", t.D()},
          {"dir_items", t.M()}}},
        {"allocation_table",
         {{"read", r.card.uat_read}, {"marker", r.card.marker}, {"check_word", r.card.check_word}}},
        {"directory_table", {{"read", r.card.dir_read}, {"root", r.card.root}}},
        {"free_space",
         {{"counted", r.check.free.count},
          {"expected", r.check.free_expected},
          {"overflow", r.check.free.overflow},
          {"matches", !r.check.free.overflow && !r.check.free.broken &&
                          r.check.free.count == r.check.free_expected}}},
        {"files", r.check.files},
        {"findings", findings},
        {"sound", r.sound()}};
}

void print_report(const TForm_MAIN& f, const Report& r) {
    const fs6::Tables& t = r.card.tables;
    const auto yes_no = [](bool v) { return v ? "yes" : "no"; };
    std::printf(tr("Units: %u (directory %u, allocation table %u, entries %u)\n"), f.KDX6_N_max,
                t.D(), t.T(), t.M());
    std::printf(tr("Allocation table: read %s, marker %s, check word %s\n"),
                yes_no(r.card.uat_read), yes_no(r.card.marker), yes_no(r.card.check_word));
    std::printf(tr("Directory table: read %s, root %s\n"), yes_no(r.card.dir_read),
                yes_no(r.card.root));
    std::printf(tr("Free space: %u units counted, %u recorded\n"), r.check.free.count,
                r.check.free_expected);
    std::printf(tr("Files: %u\n"), r.check.files);
    for (const fs6::Finding& x : r.check.findings)
        std::printf(tr("Finding (%s): %s\n"), fs6::finding_kind_name(x.kind), x.text.c_str());
    std::printf("%s\n",
                r.sound() ? tr("The file system is sound.") : tr("The file system is damaged."));
}

// Whether the format ran after the log held log_before lines.
bool formatted_since(const TForm_MAIN& f, std::size_t log_before) {
    const auto& log = f.Memo1.lines;
    // Keeps the start of the search inside the log, should it have become shorter since log_before
    // was taken.
    if (log_before > log.size()) return false;
    // The whole line must be equal. With log_before = 12 the search starts at index 12, so a
    // format logged earlier in the session is not taken for this one.
    return std::find(log.begin() + static_cast<std::ptrdiff_t>(log_before), log.end(),
                     "Format_KDX6FS") != log.end();
}

// repair: "check word", "rebuilt" or "re-initialised", as --json names it.
const char* repair_done_text(const std::string& repair) {
    if (repair == "check word") return tr("Check word brought up to date.");
    if (repair == "rebuilt")
        return tr("Allocation table rebuilt from the directory; no software was cleared.");
    return tr("Re-initialised.");
}

int run_format(const Options& options, const FormatArgs& a) {
    CliSession session(options);
    if (const int rc = detect_gen6(session); rc != kExitOk) return rc;
    TForm_MAIN& f = session.form();
    if (interrupt_signal() != 0) return interrupted(session, tr("nothing formatted"));
    session.answer_questions(given_answer(a.answers));
    const std::size_t log_before = f.Memo1.lines.size();
    f.Button_FormatClick();
    session.end_progress();
    if (!formatted_since(f, log_before)) {
        std::fprintf(stderr, tr("kadexa-cli: nothing formatted%s\n"), session.confirm_hint());
        return kExitFailed;
    }
    const auto card = read_card_tables(f);
    if (!card) return failed(session, "format");
    const Report r = check_card(*card);
    if (!r.sound()) {
        print_report(f, r);
        return failed(session, "format");
    }
    std::printf(tr("Formatted: %u units, %u free\n"), f.KDX6_N_max, r.check.free.count);
    return kExitOk;
}

int run_fsck(const Options& options, const FsckArgs& a) {
    CliSession session(options);
    if (const int rc = detect_gen6(session); rc != kExitOk) return rc;
    TForm_MAIN& f = session.form();
    const auto card = read_card_tables(f);
    if (!card) {
        std::fprintf(stderr, tr("kadexa-cli: the card's tables cannot be held: not checked\n"));
        return kExitFailed;
    }
    Report r = check_card(*card);
    bool repaired = false;
    const char* repair = "";
    // From the tables detection proved: a read that is written back is read alike twice.
    std::optional<fs6::UatRebuild> rebuild;
    if (a.repair && !r.sound() && f.Device_Connected && !f.KDX6_Tables.Dir.empty())
        rebuild = fs6::rebuild_uat(f.KDX6_Tables);
    if (a.repair && r.stale_check_word_only()) {
        // Older writers leave the word stale: the software stays, the word is rewritten.
        f.KDX6_Tables = r.card.tables;
        repaired = f.KDX6_update_alloc_table();
        repair = "check word";
        session.end_progress();
        if (const auto again = read_card_tables(f); repaired && again) r = check_card(*again);
    } else if (rebuild && rebuild->ok()) {
        // The directory explains every file: only the allocation table is written, no software
        // is cleared, and no question is needed.
        if (interrupt_signal() != 0) return interrupted(session, tr("nothing repaired"));
        repaired = f.KDX6_Rebuild_alloc_table();
        repair = "rebuilt";
        session.end_progress();
        if (const auto again = read_card_tables(f); repaired && again) r = check_card(*again);
    } else if (a.repair && !r.sound()) {
        if (rebuild)
            std::fprintf(stderr, "kadexa-cli: %s\n",
                         fs6::rebuild_refused_text(rebuild->why).c_str());
        if (interrupt_signal() != 0) return interrupted(session, tr("nothing repaired"));
        session.answer_questions(given_answer(a.answers));
        f.KDX6_Tables = r.card.tables;
        f.Button_KDX6_FAT_Match_UATClick();
        const std::size_t log_before = f.Memo1.lines.size();
        f.Button_ReInitializeClick();
        session.end_progress();
        repaired = formatted_since(f, log_before);
        repair = "re-initialised";
        if (!repaired)
            std::fprintf(stderr, tr("kadexa-cli: nothing repaired%s\n"), session.confirm_hint());
        if (const auto again = read_card_tables(f); repaired && again) r = check_card(*again);
    }
    if (a.json) {
        Json j = report_json(f, r);
        if (a.repair) {
            j["repaired"] = repaired && r.sound();
            j["repair"] = repaired ? repair : "";
            if (rebuild && !rebuild->ok()) j["rebuild_refused"] = rebuild->why;
            Json short_files = Json::array();
            if (rebuild && repaired)
                for (const fs6::ShortFile& s : rebuild->short_files)
                    short_files.push_back(std::string(fs6::node_name(f.KDX6_Tables.Dir[s.node])));
            j["short_files"] = short_files;
        }
        std::puts(j.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
    } else {
        print_report(f, r);
        if (a.repair && repaired) std::printf("%s\n", repair_done_text(repair));
        if (a.repair && repaired && rebuild && rebuild->ok())
            for (const fs6::ShortFile& s : rebuild->short_files) {
                std::string name(fs6::node_name(f.KDX6_Tables.Dir[s.node]));
                std::replace(name.begin(), name.end(), '\n', ' ');
                std::printf("%s\n", fs6::short_file_text(name).c_str());
            }
    }
    return r.sound() ? kExitOk : kExitFailed;
}

}  // namespace

void add_fs6_commands(CommandSet& set) {
    const Options& options = set.options();
    auto format = std::make_shared<FormatArgs>();
    CLI::App& fm = set.add("format",
                           "build a new, empty file system on a Kadexa VI card (all software "
                           "is cleared), then read it back",
                           [&options, format] { return run_format(options, *format); });
    add_answers(fm, format->answers);

    auto fsck = std::make_shared<FsckArgs>();
    CLI::App& fk = set.add("fsck",
                           "read both tables of a Kadexa VI card and check the free space, the "
                           "unit chains, loops and shared units; exit 1 when damaged",
                           [&options, fsck] { return run_fsck(options, *fsck); });
    fk.add_flag("--json", fsck->json, "print the findings as JSON");
    fk.add_flag("--repair", fsck->repair,
                "on damage, rebuild the allocation table from an intact directory (no software "
                "is cleared); when the directory does not allow that, run the free space check "
                "and re-initialise the card (all software is cleared)");
    add_answers(fk, fsck->answers);
}

}  // namespace kadexa::cli
