#pragma once

#include <cstdint>

namespace twinlace {

// The percentage of `totalFrames` that `frame` frames make, rounded to the
// nearest integer, halves to even.
long long ProgressPercent(std::int64_t frame, std::int64_t totalFrames);

}  // namespace twinlace
