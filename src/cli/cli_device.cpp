// The device commands of kadexa-cli: detect, erase (All Erase) and read-sectors.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "cli/cli.h"
#include "cli/cli_answers.h"
#include "cli/cli_card.h"
#include "cli/cli_dialogs.h"
#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/cli_texts.h"
#include "cli/interrupt.h"
#include "core/app/atomic_file.h"
#include "core/app/message_ids.h"
#include "core/commands/journal_recovery.h"

namespace kadexa::cli {

namespace {

// Runs the commands that work on the cartridge itself: identify it, erase it, or copy a range of
// its sectors to a file. Each run function opens its own CliSession and detects the card first,
// returning that exit code on failure, because the generation, sizes and mapping table used
// afterwards are read from the session's form. Results go to out(), questions and errors to err().
// Interrupts are polled between steps instead of cutting one short, so a command can say how far
// it got.
bool mapped_card(const TForm_MAIN& f) {
    return has_mapping_table(f.Device_Generation);
}

// Sector numbers a read may address: the card's size, with --raw on IV and V the physical
// sectors up to the mapping-table pair. Generation VI with --raw addresses its system space,
// whose size the card does not report: no bound.
std::optional<std::uint64_t> sector_limit(const TForm_MAIN& f, bool raw) {
    // Generation VI keeps its size in a field of its own, so it is settled before the mapped
    // generations are looked at.
    if (f.Device_Generation == Generation::KDX6) {
        if (raw) return std::nullopt;
        return f.KDX6_N_max;
    }
    // The limit is a count, one more than the last sector allowed: with MapSector_B at 1023 it is
    // 1024, and 0 to 1023 can be read. The sum is made in 64 bits so that it cannot wrap to 0,
    // which the caller takes for a card without sectors.
    if (raw && f.Device_Generation == Generation::KDX4) return std::uint64_t{f.MapSector_B} + 1;
    if (raw && f.Device_Generation == Generation::KDX5) return std::uint64_t{f.MapLast_B} + 1;
    return f.Device_SectorCount;
}

// The size test stands before the lookup, so a number past the end of the table counts as mapped
// and is not used as an index. Raw reads go round the table and are not reported as unmapped.
bool logical_unmapped(const TForm_MAIN& f, std::uint32_t s, bool raw) {
    return !raw && mapped_card(f) && s < f.Mapping_Table.size() && f.Mapping_Table[s] == kUnmapped;
}

int run_detect(const Options& options, const Answers& answers) {
    CliSession session(options);
    // A Kadexa VI without its file system is offered one at detection: --yes takes it.
    session.answer_questions(given_answer(answers));
    std::string unmounted;
    if (const int rc = detect_or_exit(session, &unmounted); rc != kExitOk) return rc;
    session.end_progress();
    print_card_facts(session.form());
    if (!unmounted.empty()) std::fprintf(out(), tr("File system: %s\n"), unmounted.c_str());
    if (const std::string notice = commands::open_record_notice(session.form()); !notice.empty())
        std::fprintf(out(), tr("Recovery: %s\n"), notice.c_str());
    return kExitOk;
}

int run_erase(const Options& options, bool yes) {
    CliSession session(options);
    if (const int rc = detect_for_writing(session); rc != kExitOk) return rc;
    TForm_MAIN& f = session.form();
    const std::optional<bool> asked =
        yes ? std::optional<bool>(true)
            : ask_on_terminal("Erase all software on the " +
                              std::string(generation_name(f.Device_Generation)) + " cartridge " +
                              f.Device_SN_Text + "?");
    if (!asked.value_or(false)) {
        if (interrupt_signal() != 0) return interrupted(session, tr("nothing erased"));
        std::fprintf(err(), tr("kadexa-cli: not erased%s\n"),
                     asked ? "" : tr(" (confirm with --yes)"));
        return kExitFailed;
    }
    if (interrupt_signal() != 0) return interrupted(session, tr("nothing erased"));
    // A chip erase is one step the cartridge finishes on its own; a signal meanwhile is
    // answered once it is over.
    f.Button_EraseClick();
    session.end_progress();
    // The log starts afresh with the erase; the card is read again after it succeeded.
    const auto& log = f.Memo1.lines;
    if (std::find(log.begin(), log.end(), f.Message_Cache[msg::kEraseOk]) == log.end())
        return failed(session, "erase");
    std::fprintf(out(), "%s %s\n", f.Message_Cache[msg::kEraseOk].c_str(),
                 f.StaticText_EraseTime.caption.c_str());
    if (interrupt_signal() != 0) return completed_though_stopped(session, tr("the erase"));
    return kExitOk;
}

// START and STOP stay text here, so parse_sector decides which forms are accepted, and not CLI11.
struct ReadSectorsArgs {
    std::string start, stop, file;
    bool raw = false;
};

int run_read_sectors(const Options& options, const ReadSectorsArgs& a) {
    const bool raw = a.raw;
    std::uint32_t start = 0, stop = 0;
    if (!parse_sector(a.start, start) || !parse_sector(a.stop, stop) || start > stop) {
        std::fprintf(err(),
                     tr("kadexa-cli: read-sectors START STOP FILE (START <= STOP; each %s)\n"),
                     kSectorForms);
        return kExitUsage;
    }
    const std::string& file = a.file;
    CliSession session(options);
    if (const int rc = detect_or_exit(session); rc != kExitOk) return rc;
    TForm_MAIN& f = session.form();
    const std::optional<std::uint64_t> limit = sector_limit(f, raw);
    if (limit && *limit == 0) {
        std::fprintf(err(), tr("kadexa-cli: the card reports no sectors\n"));
        return kExitFailed;
    }
    if (limit && stop >= *limit) {
        std::fprintf(err(), tr("kadexa-cli: the card has %s 0 to %llu\n"),
                     raw && mapped_card(f) ? tr("physical sectors") : tr("sectors"),
                     static_cast<unsigned long long>(*limit - 1));
        return kExitUsage;
    }
    // Each sector goes to the temporary file as it arrives, so a full disk stops the command
    // at once; FILE appears only when every sector is in.
    AtomicFile sectors_file(file);
    const auto cannot_write = [&] {
        session.end_progress();
        std::fprintf(err(), tr("kadexa-cli: cannot write %s: %s\n"), file.c_str(),
                     sectors_file.error().c_str());
        return kExitFailed;
    };
    if (!sectors_file.ok()) return cannot_write();
    const std::uint32_t total = stop - start + 1;
    f.ProgressBar1.position = 0;
    std::uint32_t unmapped = 0, first_unmapped = 0;
    for (std::uint32_t s = start;; ++s) {
        if (logical_unmapped(f, s, raw) && unmapped++ == 0) first_unmapped = s;
        if (!f.Function_ReadSector(s, raw))
            return failed(session, text_of(tr("reading sector %u"), unsigned{s}).c_str());
        if (!sectors_file.write(f.Bulk_Stream)) return cannot_write();
        const std::uint32_t done = s - start + 1;
        f.UI_Program_ProgressBar_Status(static_cast<std::int32_t>(done),
                                        static_cast<std::int32_t>(total));
        if (s == stop) break;
        if (interrupt_signal() != 0) {
            sectors_file.discard();
            return interrupted(session, "read " + std::to_string(done) + " of " +
                                            std::to_string(total) + " sectors, " + file +
                                            " not written");
        }
    }
    if (!sectors_file.commit()) return cannot_write();
    session.end_progress();
    if (unmapped != 0)
        std::fprintf(err(),
                     tr("kadexa-cli: %u of the sectors are not mapped and were written as blank "
                        "(0xFF), the first of them sector %u\n"),
                     unmapped, first_unmapped);
    std::fprintf(out(), tr("Read %u sectors (%llu bytes) into %s\n"), total,
                 static_cast<unsigned long long>(total) * 65536, file.c_str());
    if (interrupt_signal() != 0) return interrupted(session, tr("every sector was read"));
    return kExitOk;
}

}  // namespace

void add_device_commands(CommandSet& set) {
    const Options& options = set.options();
    auto detect_answers = std::make_shared<Answers>();
    CLI::App& detect =
        set.add("detect",
                "find the cartridge and print its generation, capacity, aux and serial number; a "
                "Kadexa VI without its file system says what it holds",
                [&options, detect_answers] { return run_detect(options, *detect_answers); });
    add_answers(detect, *detect_answers);

    auto yes = std::make_shared<bool>(false);
    set.add("erase", "All Erase: erase every chip of the cartridge (asks unless --yes)",
            [&options, yes] { return run_erase(options, *yes); })
        .add_flag("--yes", *yes, "erase without asking");

    auto read = std::make_shared<ReadSectorsArgs>();
    CLI::App& r = set.add(
        "read-sectors",
        "read sectors START..STOP into FILE (--raw: on IV and V physical sectors, no mapping; on "
        "VI the system space; no effect on I-III). On VI the numbers are units, physical on an "
        "old-layout card too",
        [&options, read] { return run_read_sectors(options, *read); });
    r.add_option("START", read->start, std::string("the first sector, ") + kSectorForms)
        ->required();
    r.add_option("STOP", read->stop, "the last sector")->required();
    r.add_option("FILE", read->file, "the file the sectors are written to")->required();
    r.add_flag("--raw", read->raw, "physical sectors (IV, V) or the system space (VI)");
}

}  // namespace kadexa::cli
