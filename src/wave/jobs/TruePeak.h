#pragma once

#include "MeasureKernels.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace twinlace {

// The highest absolute value of a signal between its samples as well as at
// them: each channel oversampled (4 times below 96 kHz, twice below 192 kHz)
// by a windowed-sinc interpolator. Blocks whose samples cannot reach the
// highest value found so far, whatever lies between them, are not
// oversampled at all.
class TTruePeak {
public:
    TTruePeak(std::uint32_t sampleRate, std::size_t channels, TMeasureKernel kernel = BestMeasureKernel());
    // `frames` samples of each channel, full scale 1.
    void Add(const float* const* channels, std::size_t frames);
    double Peak() const { return peak_; }  // linear, full scale 1
    void Raise(double peak) { peak_ = peak > peak_ ? peak : peak_; }  // to another part's peak

private:
    double HighestOf(const float* x, std::size_t count) const;
    // Outputs 0 to `outputs` - 1 of every phase, output i from x[i] on.
    void Oversample(const float* x, std::size_t outputs);

    TMeasureKernel kernel_;
    std::size_t factor_;
    std::size_t taps_;                   // of each phase
    std::vector<float> phases_;          // (factor_ - 1) × taps_, those between the samples, each one's taps reversed
    double gain_ = 1;                    // the most any phase can raise a peak
    std::vector<std::vector<float>> history_;  // each channel's last taps_ - 1 samples
    double peak_ = 0;
};

}  // namespace twinlace
