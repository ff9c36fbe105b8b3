// kadexa-cli logo: the start-up set for the tool's serial written to a Kadexa V or VI, then
// read back from where it lives and compared with the set beside the program.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cli/cli_card.h"
#include "cli/cli_texts.h"
#include "core/factory/logo_read_back.h"
#include "core/factory/startup_set.h"

namespace kadexa::cli {

namespace {

using Json = nlohmann::ordered_json;

struct LogoArgs {
    bool json = false;
};

int run_logo(const Options& options, const LogoArgs& a) {
    CliSession session(options);
    if (const int code = detect_for_writing(session); code != kExitOk) return code;
    TForm_MAIN& f = session.form();
    // A refusal is said on stderr, and with --json also as the document a script reads.
    const auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "kadexa-cli: %s\n", why.c_str());
        if (a.json)
            std::printf("%s\n", Json({{"generation", generation_name(f.Device_Generation)},
                                      {"serial", f.Device_SN_Text},
                                      {"error", why}})
                                    .dump(2)
                                    .c_str());
        return kExitFailed;
    };
    const bool v = f.Device_Generation == Generation::KDX5;
    if (!v && f.Device_Generation != Generation::KDX6)
        return refuse(std::string(generation_name(f.Device_Generation)) +
                      " carries no start-up logo (Kadexa V and VI only)");
    const std::optional<int> n = factory::startup_set_for_serial(f.Device_SN_Text);
    if (!n) return refuse("no start-up set belongs to serial " + f.Device_SN_Text);
    const std::string file = f.Program_File(factory::startup_set_file(*n));
    const auto set = factory::read_startup_set_file(file);
    if (!set) return refuse("the start-up set " + file + " is missing or damaged");
    if (const std::optional<std::string> refusal = factory::logo_refusal(f)) {
        session.end_progress();
        return refuse(*refusal);
    }
    f.write_LOGOClick();
    const auto got = factory::read_startup_area(f, factory::kStartupSetSectors);
    session.end_progress();
    const bool equal = got && *got == factory::in_whole_sectors(*set);
    if (a.json) {
        Json j = {{"generation", generation_name(f.Device_Generation)},
                  {"serial", f.Device_SN_Text},
                  {"set", *n},
                  {"sectors", factory::kStartupSetSectors}};
        if (v) j["first_physical_sector"] = factory::startup_first_sector(f.Device_UnitCount);
        j["read_back"] = got ? Json(equal ? "equal" : "different") : Json("unreadable");
        std::printf("%s\n", j.dump(2).c_str());
    } else {
        std::printf(tr("Start-up set %d for serial %s"), *n, f.Device_SN_Text.c_str());
        if (v)
            std::printf(tr(" at physical sectors %u-%u"),
                        factory::startup_first_sector(f.Device_UnitCount),
                        factory::startup_first_sector(f.Device_UnitCount) +
                            factory::kStartupSetSectors - 1);
        else
            std::printf(tr(" in the system space"));
        std::printf(": %s\n", !got    ? "not readable"
                              : equal ? "read back equal"
                                      : "read back DIFFERENT");
    }
    if (!equal) return failed(session, "the logo write");
    return kExitOk;
}

}  // namespace

void add_logo_command(CommandSet& set) {
    const Options& options = set.options();
    auto args = std::make_shared<LogoArgs>();
    CLI::App& c = set.add(
        "logo",
        "write the start-up picture and sound for the tool's serial into a Kadexa V or VI, then "
        "read them back and compare",
        [&options, args] { return run_logo(options, *args); });
    c.add_flag("--json", args->json, "print the result as JSON");
}

}  // namespace kadexa::cli
