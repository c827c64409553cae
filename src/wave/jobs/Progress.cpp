#include "Progress.h"

#include <cmath>

namespace twinlace {

long long ProgressPercent(std::int64_t frame, std::int64_t totalFrames) {
    // Extended precision, then the default round-to-nearest-even of nearbyint.
    const long double fraction = static_cast<long double>(frame) / static_cast<long double>(totalFrames);
    return std::llround(std::nearbyint(fraction * 100.0L));
}

}  // namespace twinlace
