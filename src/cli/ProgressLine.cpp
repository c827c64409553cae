/*
 * Draws and wipes one terminal row on stderr with a carriage return and the erase-to-end sequence;
 * `showing_` tells whether text stands there, so clearing an empty row writes nothing.
 */
#include "ProgressLine.h"

#include <twinlace/Messages.h>
#include <twinlace/Progress.h>

#include <iostream>
#include <utility>

namespace twinlace::cli {

TProgressLine::TProgressLine(bool enabled) : enabled_(enabled) {}

void TProgressLine::Show(const std::string& text) {
    if (!enabled_) return;
    // Cleared to the end: a shorter text leaves nothing of the longer one behind.
    std::cerr << '\r' << text << "\033[K" << std::flush;
    showing_ = true;
}

TFramesProgress TProgressLine::Frames() {
    if (!enabled_) return nullptr;
    // The callback keeps `this`, so the line must outlive it. `shown` starts at -1 so that the
    // first call draws even 0; percentages 41, 41, 42 then draw twice.
    return [this, shown = -1LL](std::int64_t done, std::int64_t total) mutable {
        const long long percent = total == 0 ? 100 : ProgressPercent(done, total);
        if (percent != std::exchange(shown, percent)) Show(messages::Processing(percent));
    };
}

void TProgressLine::Clear() {
    if (showing_) std::cerr << "\r\033[K" << std::flush;
    showing_ = false;
}

void TProgressLine::Say(const std::string& message) {
    Clear();
    std::cerr << message << '\n';
}

}  // namespace twinlace::cli
