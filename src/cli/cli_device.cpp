// The device commands of kadexa-cli: detect, erase (All Erase) and read-sectors.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "cli/cli.h"
#include "cli/cli_dialogs.h"
#include "cli/cli_session.h"
#include "cli/interrupt.h"
#include "core/app/atomic_file.h"
#include "core/app/message_ids.h"

namespace kadexa::cli {

namespace {

const char* generation_name(Generation g) {
    const std::uint8_t code = generation_code(g);
    static const char* const names[] = {"Kadexa I", "Kadexa II", "Kadexa III", "Kadexa IV",
                                        "Kadexa V", "Kadexa VI", "Kadexa VI"};
    return code < 7 ? names[code] : "unknown";
}

// 64 KB sectors the card offers: generation VI counts its own units.
std::uint64_t capacity_sectors(const TForm_MAIN& f) {
    return f.Device_Generation == Generation::KDX6 ? f.Device_UnitCount6 : f.Device_SectorCount;
}

bool mapped_card(const TForm_MAIN& f) {
    return has_mapping_table(f.Device_Generation);
}

// Sector numbers a read may address: the card's size, with --raw on IV and V the physical
// sectors up to the mapping-table pair. Generation VI with --raw addresses its system space,
// whose size the card does not report: no bound.
std::optional<std::uint64_t> sector_limit(const TForm_MAIN& f, bool raw) {
    if (f.Device_Generation == Generation::KDX6) {
        if (raw) return std::nullopt;
        return f.KDX6_N_max;
    }
    if (raw && f.Device_Generation == Generation::KDX4) return std::uint64_t{f.MapSector_B} + 1;
    if (raw && f.Device_Generation == Generation::KDX5) return std::uint64_t{f.MapLast_B} + 1;
    return f.Device_SectorCount;
}

bool logical_unmapped(const TForm_MAIN& f, std::uint32_t s, bool raw) {
    return !raw && mapped_card(f) && s < f.Mapping_Table.size() && f.Mapping_Table[s] == kUnmapped;
}

bool unexpected_args(std::vector<std::string>& args, std::size_t allowed) {
    end_options(args);
    if (args.size() <= allowed) return false;
    std::fprintf(stderr, "kadexa-cli: unexpected argument %s\n", args[allowed].c_str());
    return true;
}

int failed(CliSession& session, const char* what) {
    session.end_progress();
    const std::string fault = session.last_fault();
    if (fault.empty())
        std::fprintf(stderr, "kadexa-cli: %s failed\n", what);
    else
        std::fprintf(stderr, "kadexa-cli: %s failed, fault code %s\n", what, fault.c_str());
    return kExitFailed;
}

// A command stopped by a signal before or between its steps; the session's end sends the
// leave command as after any command.
int interrupted(CliSession& session, const std::string& what_was_done) {
    session.end_progress();
    std::fprintf(stderr, "kadexa-cli: interrupted; %s\n", what_was_done.c_str());
    return interrupted_exit();
}

// Detection for a command: the cartridge, or the exit code that says why there is none.
int detect_or_exit(CliSession& session) {
    const bool found = session.detect();
    if (interrupt_signal() != 0) return interrupted(session, "stopped after detection");
    if (found) return kExitOk;
    session.end_progress();
    const std::string fault = session.last_fault();
    if (!fault.empty()) {
        std::fprintf(stderr, "kadexa-cli: cartridge not usable, fault code %s\n", fault.c_str());
        return kExitFailed;
    }
    std::fprintf(stderr, "kadexa-cli: no cartridge found\n");
    return kExitNoCartridge;
}

int run_detect(const Options& options, std::vector<std::string>& args) {
    if (unexpected_args(args, 0)) return kExitUsage;
    CliSession session(options);
    if (const int rc = detect_or_exit(session); rc != kExitOk) return rc;
    const TForm_MAIN& f = session.form();
    const std::uint64_t sectors = capacity_sectors(f);
    std::printf("Port: %s\n", f.Comm1_Port_Name.c_str());
    std::printf("Generation: %s\n", generation_name(f.Device_Generation));
    std::printf("Capacity: %llu MB (%llu sectors of 64 KB)\n",
                static_cast<unsigned long long>(sectors / 16),
                static_cast<unsigned long long>(sectors));
    std::printf("Aux number: %s\n", f.Device_AuxNo_Text.c_str());
    if (f.StaticText_ID.caption != f.Device_SN_Text)
        std::printf("Serial number: %s (shown as %s)\n", f.Device_SN_Text.c_str(),
                    f.StaticText_ID.caption.c_str());
    else
        std::printf("Serial number: %s\n", f.Device_SN_Text.c_str());
    return kExitOk;
}

int run_erase(const Options& options, std::vector<std::string>& args) {
    const bool yes = take_flag(args, "--yes");
    if (unexpected_args(args, 0)) return kExitUsage;
    CliSession session(options);
    if (const int rc = detect_or_exit(session); rc != kExitOk) return rc;
    TForm_MAIN& f = session.form();
    if (!yes && !ask_yes_no("Erase all software on the " +
                            std::string(generation_name(f.Device_Generation)) + " cartridge " +
                            f.Device_SN_Text + "?")) {
        if (interrupt_signal() != 0) return interrupted(session, "nothing erased");
        std::fprintf(stderr, "kadexa-cli: not erased (confirm with --yes)\n");
        return kExitFailed;
    }
    if (interrupt_signal() != 0) return interrupted(session, "nothing erased");
    // A chip erase is one step the cartridge finishes on its own; a signal meanwhile is
    // answered once it is over.
    f.Button_EraseClick();
    session.end_progress();
    // The log starts afresh with the erase; the card is read again after it succeeded.
    const auto& log = f.Memo1.lines;
    if (std::find(log.begin(), log.end(), f.Message_Cache[msg::kEraseOk]) == log.end())
        return failed(session, "erase");
    std::printf("%s %s\n", f.Message_Cache[msg::kEraseOk].c_str(),
                f.StaticText_EraseTime.caption.c_str());
    if (interrupt_signal() != 0) return interrupted(session, "the erase was completed");
    return kExitOk;
}

int run_read_sectors(const Options& options, std::vector<std::string>& args) {
    const bool raw = take_flag(args, "--raw");
    end_options(args);
    std::uint32_t start = 0, stop = 0;
    if (args.size() != 3 || !parse_sector(args[0], start) || !parse_sector(args[1], stop) ||
        start > stop) {
        std::fprintf(stderr, "kadexa-cli: read-sectors START STOP FILE (START <= STOP; each %s)\n",
                     kSectorForms);
        return kExitUsage;
    }
    const std::string file = args[2];
    CliSession session(options);
    if (const int rc = detect_or_exit(session); rc != kExitOk) return rc;
    TForm_MAIN& f = session.form();
    const std::optional<std::uint64_t> limit = sector_limit(f, raw);
    if (limit && *limit == 0) {
        std::fprintf(stderr, "kadexa-cli: the card reports no sectors\n");
        return kExitFailed;
    }
    if (limit && stop >= *limit) {
        std::fprintf(stderr, "kadexa-cli: the card has %s 0 to %llu\n",
                     raw && mapped_card(f) ? "physical sectors" : "sectors",
                     static_cast<unsigned long long>(*limit - 1));
        return kExitUsage;
    }
    // Each sector goes to the temporary file as it arrives, so a full disk stops the command
    // at once; FILE appears only when every sector is in.
    AtomicFile out(file);
    const auto cannot_write = [&] {
        session.end_progress();
        std::fprintf(stderr, "kadexa-cli: cannot write %s: %s\n", file.c_str(),
                     out.error().c_str());
        return kExitFailed;
    };
    if (!out.ok()) return cannot_write();
    const std::uint32_t total = stop - start + 1;
    f.ProgressBar1.position = 0;
    std::uint32_t unmapped = 0, first_unmapped = 0;
    for (std::uint32_t s = start;; ++s) {
        if (logical_unmapped(f, s, raw) && unmapped++ == 0) first_unmapped = s;
        if (!f.Function_ReadSector(s, raw))
            return failed(session, ("reading sector " + std::to_string(s)).c_str());
        if (!out.write(f.Bulk_Stream)) return cannot_write();
        const std::uint32_t done = s - start + 1;
        f.UI_Program_ProgressBar_Status(static_cast<std::int32_t>(done),
                                        static_cast<std::int32_t>(total));
        if (s == stop) break;
        if (interrupt_signal() != 0) {
            out.discard();
            return interrupted(session, "read " + std::to_string(done) + " of " +
                                            std::to_string(total) + " sectors, " + file +
                                            " not written");
        }
    }
    if (!out.commit()) return cannot_write();
    session.end_progress();
    if (unmapped != 0)
        std::fprintf(stderr,
                     "kadexa-cli: %u of the sectors are not mapped and were written as blank "
                     "(0xFF), the first of them sector %u\n",
                     unmapped, first_unmapped);
    std::printf("Read %u sectors (%llu bytes) into %s\n", total,
                static_cast<unsigned long long>(total) * 65536, file.c_str());
    if (interrupt_signal() != 0) return interrupted(session, "every sector was read");
    return kExitOk;
}

const Command kCommands[] = {
    {"detect", "", "find the cartridge and print its generation, capacity, aux and serial number",
     run_detect},
    {"erase", "[--yes]", "All Erase: erase every chip of the cartridge (asks unless --yes)",
     run_erase},
    {"read-sectors", "START STOP FILE [--raw]",
     "read sectors START..STOP into FILE (--raw: on IV and V physical sectors, no mapping; on VI "
     "the system space; no effect on I-III). On VI the numbers are units, physical on an "
     "old-layout card too",
     run_read_sectors},
};

}  // namespace

std::span<const Command> device_commands() {
    return kCommands;
}

}  // namespace kadexa::cli
