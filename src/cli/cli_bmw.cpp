// The BMW programming-data command of kadexa-cli: one data-set bundle installed into a
// Kadexa VI scan tool as the installer's vehicle buttons install it (its files hidden).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli.h"
#include "cli/cli_card.h"
#include "cli/cli_texts.h"
#include "cli/interrupt.h"
#include "core/files/bn2_bundle.h"
#include "core/fs6/fs6_install_state.h"

namespace kadexa::cli {

namespace {

using Json = nlohmann::ordered_json;

// Checks that the bundle is a regular file, detects the card, insists on a Kadexa VI and hands the
// file to the form's install, whose result it prints as text or JSON. The session owns the form,
// and the fault, entry list and unit count are read back from that form afterwards. The signal is
// looked at before the install, after a failure and after a success, since each needs a different
// message.
struct BmwArgs {
    std::string file;
    bool json = false;
};

int run_bmw(const Options& options, const BmwArgs& a) {
    // A name is the caller's, not the data directory's.
    std::error_code ec;
    const std::string path = std::filesystem::absolute(a.file, ec).string();
    if (ec || !std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(stderr, tr("kadexa-cli: cannot read %s\n"), a.file.c_str());
        return kExitFailed;
    }
    CliSession session(options);
    session.answer_questions(false);
    if (const int rc = detect_for_writing(session); rc != kExitOk) return rc;
    TForm_MAIN& f = session.form();
    if (f.Device_Generation != Generation::KDX6) {
        session.end_progress();
        std::fprintf(stderr, tr("kadexa-cli: the card is %s; data sets go into a Kadexa VI\n"),
                     generation_name(f.Device_Generation));
        return kExitFailed;
    }
    if (interrupt_signal() != 0) return interrupted(session, tr("nothing installed"));
    f.Last_Fault.clear();
    // The install reports a failed unit only through the fault it leaves.
    const bool ok = f.BMWProgdata_update(path, 0) && f.Last_Fault.empty();
    session.end_progress();
    if (a.json) {
        Json j;
        j["file"] = a.file;
        j["installed"] = ok;
        j["entries"] = f.BN2_Data.size();
        j["units"] = f.fs6_install().Bundle_Units_Done;
        j["fault"] = f.Last_Fault;
        j["free_units"] = f.KDX6_Free_Units();
        std::puts(j.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
    }
    if (!ok) {
        const int rc = failed(session, "bmw");
        return interrupt_signal() != 0 ? interrupted(session, tr("the install was stopped")) : rc;
    }
    if (!a.json)
        std::printf(tr("Installed: %s (%zu entries, %u units)\n"), a.file.c_str(),
                    f.BN2_Data.size(), f.fs6_install().Bundle_Units_Done);
    if (interrupt_signal() != 0) return completed_though_stopped(session, tr("the install"));
    return kExitOk;
}

}  // namespace

void add_bmw_command(CommandSet& set) {
    const Options& options = set.options();
    // The parser fills the arguments after this function has returned, so the run's copy of the
    // pointer keeps them alive.
    auto args = std::make_shared<BmwArgs>();
    CLI::App& c = set.add("bmw",
                          "install a BMW programming-data bundle (.BN2) into a Kadexa VI scan "
                          "tool, its files hidden",
                          [&options, args] { return run_bmw(options, *args); });
    c.add_option("file", args->file, "the bundle")->required();
    c.add_flag("--json", args->json, "print the result as JSON");
}

}  // namespace kadexa::cli
