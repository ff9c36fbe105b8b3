// The flag behind interrupt_signal(), set from the signal handler.
#include "cli/interrupt.h"

#include <signal.h>

#include <atomic>

#include "cli/cli.h"

namespace kadexa::cli {

namespace {

// Every port of a station reads it from its own thread; a lock-free atomic is also safe to
// set from the handler.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void note_signal(int sig) {
    if (g_signal.load() != 0) {
        // Asked twice: the person wants out now.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    g_signal.store(sig);
}

}  // namespace

void install_interrupt_handlers() {
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // A mask inherited from the parent would hold a stop back for good; one that arrived
    // before the handlers were set is taken now, like a later one.
    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGINT);
    sigaddset(&both, SIGTERM);
    ::sigprocmask(SIG_UNBLOCK, &both, nullptr);
}

int interrupt_signal() {
    return g_signal.load();
}

int interrupted_exit() {
    return kExitInterruptedBase + g_signal.load();
}

}  // namespace kadexa::cli
