#pragma once

#include <cmath>
#include <limits>

namespace twinlace {

// A file's loudness as EBU R128 measures it (ITU-R BS.1770-4 with EBU Tech
// 3341 and 3342). A level with no block to measure, or of silence, is -inf.
struct TLoudness {
    static constexpr double None = -std::numeric_limits<double>::infinity();
    double integrated = None;    // LUFS, gated
    double range = 0;            // LU (loudness range)
    double truePeak = None;      // dBTP, 4 times oversampled below 96 kHz
    double momentaryMax = None;  // LUFS, 400 ms
    double shortTermMax = None;  // LUFS, 3 s
};

}  // namespace twinlace
