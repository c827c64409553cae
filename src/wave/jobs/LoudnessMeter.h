#pragma once

#include "Loudness.h"
#include "MeasureKernels.h"
#include "TruePeak.h"

#include <algorithm>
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
    // The samples just before those this meter measures, when it measures
    // a later part of a signal: they set the filters' state and the true
    // peak's history and count for nothing else. A second of them leaves the
    // filters where the whole signal would (the high pass's response falls
    // below e^-200 in that time, at any rate).
    void Prime(const float* const* channels, std::size_t frames);
    // Takes in the figures of the part that follows this one, which began at
    // a whole step (LoudnessStepFrames).
    void Append(const TLoudnessMeter& later);
    TLoudness Result() const;

private:
    TMeasureKernel kernel_;
    std::vector<double> weights_;
    std::vector<std::size_t> weighed_;  // the channels that count: those of weight 0 (LFE) are not filtered
    TKWeighting weighting_;
    std::vector<TKState> states_;       // one for each channel weighed, as are squares_
    std::size_t framesPer100ms_;
    std::size_t filled_ = 0;          // frames of the 100 ms at hand
    std::vector<double> squares_;     // each channel's sum over them
    std::vector<double> energies_;    // each whole 100 ms: the weighted sum of the channels' squares
    TTruePeak truePeak_;
};

// Frames in each of the meter's steps of 100 ms: where a later part may begin.
inline std::size_t LoudnessStepFrames(std::uint32_t sampleRate) {
    return std::max<std::size_t>(1, (sampleRate + 5) / 10);
}

// The weight of a channel by its speaker bit (0: none named, weighed as a front channel).
double LoudnessWeightOf(std::uint32_t speakerBit);

}  // namespace twinlace
