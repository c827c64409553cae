#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "CombineJob.h"
#include <string>

namespace twinlace::cli {

// The one progress line of a whole batch: pairs (or files) done, share of all frames,
// speed and time left. Counted from any number of combining threads.
class TBatchProgress {
public:
    // `unit` names what is counted: "pairs", "files".
    TBatchProgress(std::size_t items, std::uint64_t frames, std::string unit);

    // A counter for one combine, to call with the frames it has written so far.
    TFramesProgress Counter(std::uint64_t bytesPerFrame);
    void ItemDone();

    // "[3/20 pairs] 42%, 310 MB/s, 0:12 left"
    std::string Text() const;

private:
    const std::size_t items_;
    const std::string unit_;
    const std::uint64_t frames_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<std::size_t> itemsDone_{0};
    std::atomic<std::uint64_t> framesDone_{0};
    std::atomic<std::uint64_t> bytesDone_{0};
};

}  // namespace twinlace::cli
