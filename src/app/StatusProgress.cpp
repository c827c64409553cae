/*
 * Walks the report points passed since the last call and hands on a status text when the
 * percentage differs from the last.
 */
#include "StatusProgress.h"

#include <twinlace/Messages.h>
#include <twinlace/Progress.h>

#include <utility>

namespace twinlace {
namespace {

constexpr std::int64_t FramesPerReport = 1000;

}  // namespace

TStatusProgress::TStatusProgress(TStatusFunction show) : show_(std::move(show)) {}

void TStatusProgress::FramesDone(std::int64_t framesDone, std::int64_t totalFrames) {
    // With 2500 frames done of 2500, frames 0, 1000 and 2000 are looked at.
    for (; nextReportFrame_ <= framesDone && nextReportFrame_ < totalFrames; nextReportFrame_ += FramesPerReport) {
        const long long percent = ProgressPercent(nextReportFrame_, totalFrames);
        if (percent == lastPercent_) continue;
        lastPercent_ = percent;
        show_(messages::Processing(percent), static_cast<int>(percent));
    }
}

}  // namespace twinlace
