#pragma once

#include "Loudness.h"
#include "MeasureKernels.h"
#include "TruePeak.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace twinlace {

// EBU R128 loudness of a signal given in pieces: each channel K-weighted
// (BS.1770-4's two filters), its mean square summed each 100 ms with the
// channel's weight; the gated, momentary, short-term and range figures are
// found from those sums at the end, and the true peak as it goes.
class TLoudnessMeter {
public:
    // One weight per channel: 1 for front channels, 1.41 for surrounds, 0 for
    // a channel left out (LFE).
    TLoudnessMeter(std::uint32_t sampleRate, std::vector<double> weights, TMeasureKernel kernel = BestMeasureKernel());
    // `frames` samples of each channel, full scale 1.
    void Add(const float* const* channels, std::size_t frames);
    TLoudness Result() const;

private:
    TMeasureKernel kernel_;
    std::vector<double> weights_;
    TKFilters filters_;
    std::vector<TKState> states_;
    std::size_t framesPer100ms_;
    std::size_t filled_ = 0;          // frames of the 100 ms at hand
    std::vector<double> squares_;     // each channel's sum over them
    std::vector<double> energies_;    // each whole 100 ms: the weighted sum of the channels' squares
    TTruePeak truePeak_;
};

// The weight of a channel by its speaker bit (0: none named, weighed as a front channel).
double LoudnessWeightOf(std::uint32_t speakerBit);

}  // namespace twinlace
