// The flag behind interrupt_signal(), set from the signal handler.
#include "cli/interrupt.h"

#include <signal.h>

#include "cli/cli.h"

namespace kadexa::cli {

namespace {

volatile sig_atomic_t g_signal = 0;

void note_signal(int sig) {
    if (g_signal != 0) {
        // Asked twice: the person wants out now.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    g_signal = sig;
}

}  // namespace

void install_interrupt_handlers() {
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int interrupt_signal() {
    return g_signal;
}

int interrupted_exit() {
    return kExitInterruptedBase + g_signal;
}

}  // namespace kadexa::cli
