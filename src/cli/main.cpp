// kadexa-cli: one command per run on the same headless window the GUI drives. Each
// subsystem adds its commands to the app; the command line is parsed and run by cli_app.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_app.h"
#include "cli/cli_doctor.h"
#include "cli/cli_files.h"
#include "cli/cli_texts.h"
#include "cli/interrupt.h"

namespace {

// The commands that work on one card, which a station can run on several.
void add_card_commands(kadexa::cli::CommandSet& set) {
    using namespace kadexa::cli;
    add_device_commands(set);
    add_catalogue_commands(set);
    add_install_commands(set);
    add_recover_command(set);
    add_fs6_commands(set);
}

void add_commands(kadexa::cli::CommandSet& set) {
    using namespace kadexa::cli;
    add_card_commands(set);
    add_order_command(set);
    add_download_commands(set);
    add_qc_command(set);
    add_bmw_command(set);
    add_files_commands(set);
    add_fs6_files_commands(set);
    add_print_commands(set);
    add_doctor_commands(set);
    add_logo_command(set);
    add_station_command(set, add_card_commands);
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: a stop asked while the command line is still being read is noted like a
    // later one, instead of ending the program by the signal's default action.
    kadexa::cli::install_interrupt_handlers();
    // The last resort: whatever escaped a command is said, and the exit is a plain failure.
    try {
        return kadexa::cli::run_command_line(std::vector<std::string>(argv + 1, argv + argc),
                                             add_commands);
    } catch (const std::exception& e) {
        std::fprintf(stderr, kadexa::cli::tr("kadexa-cli: unexpected error: %s\n"), e.what());
    } catch (...) {
        std::fprintf(stderr, kadexa::cli::tr("kadexa-cli: unexpected error\n"));
    }
    return kadexa::cli::kExitFailed;
}
