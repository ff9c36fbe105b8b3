// The download-service commands of kadexa-cli. order: software ordered for a serial from the
// order server, the order's record written and the serial added to the download list.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/cli.h"
#include "cli/cli_session.h"
#include "cli/cli_texts.h"
#include "cli/interrupt.h"
#include "core/download/order_paths.h"
#include "core/download/order_state.h"
#include "core/download/shown_text.h"

namespace kadexa::cli {

namespace {

int run_order(const Options& options, const std::string& typed) {
    const auto serial = order::normal_serial(typed);
    if (!serial) {
        std::fprintf(stderr,
                     tr("kadexa-cli: %s: a serial number is 1 to 8 letters and digits, such as "
                        "00018000\n"),
                     typed.c_str());
        return kExitUsage;
    }
    CliSession session(options, true);
    TForm_MAIN& form = session.form();
    if (form.orders().Order_Server.empty()) {
        std::fprintf(stderr,
                     tr("kadexa-cli: no order server is set: add the line order_server=HOST to "
                        "%s\n"),
                     form.Settings_File.c_str());
        return kExitFailed;
    }
    // A stop asked during the start-up requests sends no order.
    if (interrupt_signal() != 0) return interrupted_exit();
    if (form.User_ID.empty() || form.User_Password.empty()) form.AutoUpdate_input_ID_PSWD();
    if (!form.new_order(*serial)) {
        if (interrupt_signal() != 0) return interrupted_exit();
        if (form.Label_network_status.colour == kRed)
            std::fprintf(stderr, "kadexa-cli: %s\n",
                         order::shown_controls(form.Label_network_status.caption).c_str());
        return kExitFailed;
    }
    std::printf(tr("Ordered: %s\nOrder number: %s\nRecord: %s\n"), serial->c_str(),
                order::shown_controls(form.orders().Current_Order_No).c_str(),
                order::record_path(form.Program_Dir, *serial).c_str());
    return kExitOk;
}

}  // namespace

void add_order_command(CommandSet& set) {
    // Filled by CLI11 after this function has returned; the action shares ownership.
    auto serial = std::make_shared<std::string>();
    const Options& options = set.options();
    CLI::App& order =
        set.add("order",
                "order the software of a cartridge serial from the order server; the download list "
                "then fetches it",
                [&options, serial] { return run_order(options, *serial); });
    order.add_option("SERIAL", *serial, "the cartridge's serial number, such as 00018000")
        ->required();
}

}  // namespace kadexa::cli
