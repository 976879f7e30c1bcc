#include "platform/StopSignals.h"

#include <signal.h>

#include <iterator>

namespace {
std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Every signal whose default is to end the process and that may be caught, but those
// that mean the program itself went wrong (a bad access, an abort). A write to a closed
// pipe raises SIGPIPE and then fails: the run stops on either.
const int kStopSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2,
                            SIGALRM, SIGPOLL, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
struct sigaction g_old[std::size(kStopSignals)];
// Instances nest (start-up holds one, the quiet run another): the outermost installs and
// restores, so an inner one never restores the outer's handler as the "old" one.
int g_depth = 0;

void OnStopSignal(int) { g_stop.store(true); }
}  // namespace

StopSignals::StopSignals() {
    if (g_depth++ > 0) return;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a question waiting on the terminal gives up at once
    for (size_t i = 0; i < std::size(kStopSignals); ++i) ::sigaction(kStopSignals[i], &sa, &g_old[i]);
}

StopSignals::~StopSignals() {
    if (--g_depth > 0) return;
    for (size_t i = 0; i < std::size(kStopSignals); ++i) ::sigaction(kStopSignals[i], &g_old[i], nullptr);
}

const std::atomic<bool>& StopSignals::Flag() { return g_stop; }
