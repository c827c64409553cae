/*
 * Turns the copy position into percentage texts, stepping through the report frames before
 * `endFrame` and staying silent while the rounded value is unchanged.
 */
#include "Progress.h"

#include <cmath>
#include <utility>

namespace twinlace {
namespace {

constexpr std::int64_t FramesPerReport = 1000;

}  // namespace

long long ProgressPercent(std::int64_t frame, std::int64_t totalFrames) {
    // Extended precision, then the default round-to-nearest-even of nearbyint.
    const long double fraction = static_cast<long double>(frame) / static_cast<long double>(totalFrames);
    // Frame 1000 of 8000 is 12.5, which becomes 12; llround then merely converts the whole number.
    return std::llround(std::nearbyint(fraction * 100.0L));
}

TProgressReporter::TProgressReporter(std::int64_t totalFrames, TProgressFunction progress)
    : totalFrames_(totalFrames), progress_(std::move(progress)) {}

void TProgressReporter::BeforeCopying(std::int64_t endFrame) {
    if (!progress_) return;
    for (; nextReportFrame_ < endFrame; nextReportFrame_ += FramesPerReport) {
        const long long percent = ProgressPercent(nextReportFrame_, totalFrames_);
        // With 400000 frames, frames 0, 1000 and 2000 give 0, and frame 3000 gives the next text,
        // 1.
        if (percent == lastPercent_) continue;
        lastPercent_ = percent;
        progress_("processing [" + std::to_string(percent) + "%]...");
    }
}

}  // namespace twinlace
