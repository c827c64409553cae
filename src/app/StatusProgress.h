#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace twinlace {

using TStatusFunction = std::function<void(const std::string& statusText, int percent)>;

// Turns frames written into the status texts "processing [P%]...": P is taken
// at every 1000th frame, and each distinct text is handed on once, in order,
// so the window may repaint for each (at most 101 calls).
class TStatusProgress {
public:
    explicit TStatusProgress(TStatusFunction show);

    // Reports every 1000th frame up to `framesDone` (and below `totalFrames`)
    // not reported on yet.
    void FramesDone(std::int64_t framesDone, std::int64_t totalFrames);

private:
    TStatusFunction show_;
    std::int64_t nextReportFrame_ = 0;
    long long lastPercent_ = -1;
};

}  // namespace twinlace
