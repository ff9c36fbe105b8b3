// kadexa-cli qc: the factory's Q.C. of the attached card, as the R&D window's buttons run it:
// both self-test steps and the Q.C. image programmed and checked, or one step with --step.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli.h"
#include "cli/cli_card.h"
#include "cli/cli_texts.h"

namespace kadexa::cli {

namespace {

using Json = nlohmann::ordered_json;

struct QcArgs {
    int step = 0;  // 0 the full Q.C.
    bool json = false;
};

const char* success_line(int step) {
    return step == 0 ? "Q.C test OK!!" : step == 1 ? "Blank data OK!!" : "Loop data OK!!";
}

int run_qc(const Options& options, const QcArgs& a) {
    CliSession session(options);
    if (const int rc = detect_for_writing(session); rc != kExitOk) return rc;
    TForm_MAIN& f = session.form();
    const std::uint64_t started = f.loop.now_ms();
    if (a.step == 1)
        f.Button_QC_BlankClick();
    else if (a.step == 2)
        f.Button_QC_LoopClick();
    else
        f.Button_QCClick();
    session.end_progress();
    const auto& lines = f.Memo1.lines;
    const bool ok = std::find(lines.begin(), lines.end(), success_line(a.step)) != lines.end();
    const std::uint64_t ms = f.loop.now_ms() - started;
    if (a.json) {
        const Json j = {{"generation", generation_name(f.Device_Generation)},
                        {"step", a.step == 0 ? Json("auto") : Json(a.step)},
                        {"ok", ok},
                        {"fault", f.Last_Fault.empty() ? Json(nullptr) : Json(f.Last_Fault)},
                        {"detail", f.StaticText_Status2.caption},
                        {"time_ms", ms},
                        {"log", lines}};
        std::puts(j.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
    } else {
        for (const std::string& line : lines) std::printf("%s\n", line.c_str());
        if (!f.StaticText_Status2.caption.empty())
            std::printf("%s\n", f.StaticText_Status2.caption.c_str());
        std::printf(tr("Q.C.: %s in %llu ms\n"), ok ? "OK" : "FAILED",
                    static_cast<unsigned long long>(ms));
    }
    return ok ? kExitOk : kExitFailed;
}

}  // namespace

void add_qc_command(CommandSet& set) {
    const Options& options = set.options();
    auto args = std::make_shared<QcArgs>();
    CLI::App& c = set.add(
        "qc",
        "factory Q.C. (R&D): the card's self-test STEP1 (blank) and STEP2 (loop), then the "
        "Q.C. image from the program's folder programmed and checked; the card's content is "
        "lost",
        [&options, args] { return run_qc(options, *args); });
    c.add_option("--step", args->step, "run only self-test step 1 (blank) or 2 (loop)")
        ->check(CLI::Range(1, 2));
    c.add_flag("--json", args->json, "print the result as JSON");
}

}  // namespace kadexa::cli
