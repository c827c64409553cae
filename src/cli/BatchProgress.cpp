/*
 * Sums the bytes written by all running combines and derives share, speed and time left from that
 * sum and the time since the start.
 */
#include "BatchProgress.h"

#include <cstdio>

namespace twinlace::cli {

TBatchProgress::TBatchProgress(std::size_t pairs, std::uint64_t bytes) : pairs_(pairs), bytes_(bytes) {}

std::function<void(std::int64_t)> TBatchProgress::Counter(std::uint64_t bytesPerFrame) {
    // Each counter remembers its own last frame count, because calls give running totals. At 6
    // bytes a frame, calls with 1000 and then 1500 add 6000 and 3000.
    return [this, bytesPerFrame, counted = std::int64_t{0}](std::int64_t frames) mutable {
        bytesDone_ += static_cast<std::uint64_t>(frames - counted) * bytesPerFrame;
        counted = frames;
    };
}

void TBatchProgress::PairDone() {
    ++pairsDone_;
}

std::string TBatchProgress::Text() const {
    // Read once, so share and speed come from the same value while other threads add to it.
    const std::uint64_t done = bytesDone_;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double share = bytes_ == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(bytes_);
    char text[96];
    int length = std::snprintf(text, sizeof text, "[%zu/%zu pairs] %.0f%%", pairsDone_.load(), pairs_, 100 * share);
    if (done > 0 && seconds > 0) {
        // After 10 seconds at a share of 0.25, 10 * 0.75 / 0.25 gives 30 seconds, shown as 0:30.
        // The test above keeps the share from being zero.
        const auto left = static_cast<long long>(seconds * (1 - share) / share);
        std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), ", %.0f MB/s, %lld:%02lld left",
                      static_cast<double>(done) / seconds / 1e6, left / 60, left % 60);
    }
    return text;
}

}  // namespace twinlace::cli
