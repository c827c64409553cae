#pragma once

#include <twinlace/CombineJob.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace twinlace::batch {

// The one progress line of a whole batch: items done of those found so far,
// share of all frames (those not planned yet taken at the planned items'
// mean, or at least the frames a plan made before found), speed and time
// left. Counted from any number of threads while the scan goes on.
class TBatchProgress {
public:
    // `unit` names what is counted: "pairs", "files".
    explicit TBatchProgress(std::string unit, std::uint64_t plannedFrames = 0)
        : unit_(std::move(unit)), plannedFrames_(plannedFrames) {}

    void ItemFound() { ++items_; }
    // An item planned, with its frames.
    void ItemPlanned(std::uint64_t frames) {
        frames_ += frames;
        ++itemsPlanned_;
    }
    // A counter for one combine or split, to call with the frames it has
    // written so far; `written` is told each count too.
    TFramesProgress Counter(std::uint64_t bytesPerFrame, TFramesProgress written = {});
    void ItemDone() { ++itemsDone_; }

    // The share of the work done so far, from 0 to 1. It never falls: items
    // found later make the work larger, not the part of it done smaller.
    double Share() const;
    // "[3/20 pairs] 42%, 310 MB/s, 0:12 left", at the share `Share()` gave.
    std::string Text(double share) const;

private:
    const std::string unit_;
    const std::uint64_t plannedFrames_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<std::size_t> items_{0};
    std::atomic<std::uint64_t> frames_{0};
    std::atomic<std::size_t> itemsPlanned_{0};
    std::atomic<std::size_t> itemsDone_{0};
    std::atomic<std::uint64_t> framesDone_{0};
    std::atomic<std::uint64_t> bytesDone_{0};
    mutable std::atomic<double> shareShown_{0};
};

}  // namespace twinlace::batch
