#include "StopSignals.h"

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
    stopSignal = signal;
    stopRequested.store(true);
}

#ifdef _WIN32
void Catch(int signal) {
    std::signal(signal, OnStopSignal);
}
void Release(int signal) {
    std::signal(signal, SIG_DFL);
}
#else
void Catch(int signal) {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // Interrupted reads and writes go on; the writer looks at the flag between blocks.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}
void Release(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}
#endif

}  // namespace

static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

TStopSignals::TStopSignals() {
    for (int signal : StopSignalNumbers) Catch(signal);
}

TStopSignals::~TStopSignals() {
    for (int signal : StopSignalNumbers) Release(signal);
}

const std::atomic<bool>& TStopSignals::Requested() const {
    return stopRequested;
}

int TStopSignals::ExitStatus() const {
    return 128 + stopSignal;
}

}  // namespace twinlace::cli
