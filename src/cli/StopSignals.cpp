/*
 * Installs one handler for SIGINT and SIGTERM that stores the signal number and raises a
 * file-level stop flag. The constructor clears both values and saves the earlier handlers, and the
 * destructor puts those handlers back. Requested() and Signal() only read the shared values.
 */
#include "StopSignals.h"

#include <csignal>

namespace tavrik {

namespace {

std::atomic<bool> gStop{false};
volatile std::sig_atomic_t gSignal = 0;
struct sigaction gOldInt {
}, gOldTerm{};

extern "C" void OnStopSignal(int signal) {
    gSignal = signal;
    gStop.store(true);
}

}  // namespace

StopSignals::StopSignals() {
    // Cleared on every construction, so a stop left over from an earlier instance is not seen as a
    // new request.
    gStop.store(false);
    gSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // reads and writes under way go on as if nothing came
    sigaction(SIGINT, &action, &gOldInt);
    sigaction(SIGTERM, &action, &gOldTerm);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &gOldInt, nullptr);
    sigaction(SIGTERM, &gOldTerm, nullptr);
}

const std::atomic<bool>& StopSignals::Requested() const {
    return gStop;
}

int StopSignals::Signal() const {
    return gSignal;
}

}  // namespace tavrik
