/*
 * Keeps one running estimate of a whole batch from counts that many writers report at once.
 * Counters add their frames and bytes to shared atomics, Share turns those into a part of the
 * expected total, and Text formats the share its caller passes in, with speed and time left.
 */
#include "BatchProgress.h"

#include <algorithm>
#include <cstdio>

namespace twinlace::batch {

TFramesProgress TBatchProgress::Counter(std::uint64_t bytesPerFrame, TFramesProgress written) {
    return [this, bytesPerFrame, written = std::move(written), counted = std::int64_t{0}](std::int64_t frames, std::int64_t total) mutable {
        // Reports are running totals, so only the growth is added: 100 then 250 adds 100 and 150.
        const auto more = static_cast<std::uint64_t>(frames - counted);
        framesDone_ += more;
        bytesDone_ += more * bytesPerFrame;
        counted = frames;
        if (written) written(frames, total);
    };
}

double TBatchProgress::Share() const {
    const std::size_t planned = itemsPlanned_;
    // With 2 of 10 items planned at 600 frames together, the guess is 3000.
    const double guess = planned == 0 ? 0 : static_cast<double>(frames_) / static_cast<double>(planned) * static_cast<double>(items_);
    const double all = std::max(guess, static_cast<double>(plannedFrames_));
    // None planned yet, or nothing to write.
    const double estimate = all == 0 ? (itemsDone_ < items_ ? 0.0 : 1.0) : std::min(1.0, static_cast<double>(framesDone_) / all);
    double shown = shareShown_;
    // A failed exchange reloads `shown`, so the loop ends once another thread has stored an equal
    // or higher share.
    while (estimate > shown && !shareShown_.compare_exchange_weak(shown, estimate)) {
    }
    return std::max(estimate, shown);
}

std::string TBatchProgress::Text(double share) const {
    const std::uint64_t frames = framesDone_, bytes = bytesDone_;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char text[96];
    int length = std::snprintf(text, sizeof text, "[%zu/%zu %s] %.0f%%", itemsDone_.load(), items_.load(), unit_.c_str(), 100 * share);
    if (frames > 0 && seconds > 0) {
        // 30 s at a share of 0.25 leaves 90 s, shown as 1:30.
        const auto left = static_cast<long long>(seconds * (1 - share) / share);
        std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), ", %.0f MB/s, %lld:%02lld left",
                      static_cast<double>(bytes) / seconds / 1e6, left / 60, left % 60);
    }
    return text;
}

}  // namespace twinlace::batch
