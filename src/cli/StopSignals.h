#pragma once

#include <atomic>

namespace twinlace::cli {

// While it lives, SIGINT, SIGTERM and SIGHUP do not end the process: they ask
// the combine to stop at its next block, so it can remove what it made. A
// second signal of the same kind ends the process as usual.
class TStopSignals {
public:
    TStopSignals();
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;
    ~TStopSignals();

    // Turns true when a stop signal arrives.
    const std::atomic<bool>& Requested() const;
    // The exit status of a process ended by that signal: 128 + its number.
    int ExitStatus() const;
};

}  // namespace twinlace::cli
