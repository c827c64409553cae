/*
 * Turns stop signals into a flag that running work can poll. The constructor clears the shared
 * state before it installs the handlers, and the destructor releases them; because that state is
 * global, two watches must not overlap.
 */
#include "StopSignals.h"

#include "Console.h"

#include <csignal>

namespace twinlace::cli {
namespace {

std::atomic<bool> stopRequested{false};
volatile std::sig_atomic_t stopSignal = 0;

#ifdef SIGHUP
constexpr int StopSignalNumbers[] = {SIGINT, SIGTERM, SIGHUP};
#else
constexpr int StopSignalNumbers[] = {SIGINT, SIGTERM};
#endif

extern "C" void OnStopSignal(int signal) {
    // Stored before the flag, so code that sees the flag set finds the number: SIGINT is 2, giving
    // exit status 130.
    stopSignal = signal;
    stopRequested.store(true);
}

}  // namespace

static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

TStopSignals::TStopSignals() {
    // Each watch starts unasked, so one process may run several batches.
    stopSignal = 0;
    stopRequested.store(false);
    for (int signal : StopSignalNumbers) console::CatchSignal(signal, OnStopSignal);
}

TStopSignals::~TStopSignals() {
    for (int signal : StopSignalNumbers) console::ReleaseSignal(signal);
}

const std::atomic<bool>& TStopSignals::Requested() const {
    return stopRequested;
}

int TStopSignals::ExitStatus() const {
    return 128 + stopSignal;
}

}  // namespace twinlace::cli
