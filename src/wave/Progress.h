#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace twinlace {

using TProgressFunction = std::function<void(const std::string& statusText)>;

// Turns frames copied into the texts "processing [P%]...": P is taken at every
// 1000th frame, and each distinct text is handed on once, in order, so a
// window may repaint for each (at most 101 calls).
class TProgressReporter {
public:
    TProgressReporter(std::int64_t totalFrames, TProgressFunction progress);

    // Reports for every frame before `endFrame` not reported on yet; called
    // before those frames are copied.
    void BeforeCopying(std::int64_t endFrame);

private:
    std::int64_t totalFrames_;
    TProgressFunction progress_;
    std::int64_t nextReportFrame_ = 0;
    long long lastPercent_ = -1;
};

// The percentage shown before frame `frame` of `totalFrames` is copied,
// rounded to the nearest integer, halves to even.
long long ProgressPercent(std::int64_t frame, std::int64_t totalFrames);

}  // namespace twinlace
