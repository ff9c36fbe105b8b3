// SIGINT and SIGTERM for kadexa-cli: noted by a flag the commands look at between sectors
// or steps, so that a command stops where the cartridge is in a known state.
#pragma once

namespace kadexa::cli {

// From here on the two signals only set the flag; a second one of them ends the program.
// System calls they interrupt return early (no restart), so a prompt gives up at once. The
// two are unblocked, so one that waited in an inherited mask is taken at once.
void install_interrupt_handlers();
// The signal that asked the command to stop, or 0.
int interrupt_signal();
// The exit code of a command that stopped for interrupt_signal(): 130 or 143.
int interrupted_exit();

}  // namespace kadexa::cli
