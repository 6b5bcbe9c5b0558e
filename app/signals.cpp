#include "app/signals.hpp"

#include <csignal>

namespace app {
namespace {
volatile std::sig_atomic_t g_signal = 0;

void onStopSignal(int sig) {
    if (g_signal != 0) {
        // Asked twice: the game is not getting to the end of its frame, so stop as the signal would.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    g_signal = sig;
}
}  // namespace

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a script read from standard input stops waiting for its next line.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignal() { return g_signal; }
void clearStopSignal() { g_signal = 0; }

}  // namespace app
