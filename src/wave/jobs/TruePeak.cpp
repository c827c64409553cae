#include "TruePeak.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace twinlace {
namespace {

std::size_t FactorFor(std::uint32_t sampleRate) {
    if (sampleRate < 96000) return 4;
    if (sampleRate < 192000) return 2;
    return 1;
}

// Taps of each phase: 48 in all at 4 times, the length of BS.1770-4's own
// example interpolator.
constexpr std::size_t TapsPerPhase = 12;

// Samples looked at together: few enough that a stretch far below the peak
// found so far is passed over, enough that the test costs little.
constexpr std::size_t StretchFrames = 1024;

}  // namespace

TTruePeak::TTruePeak(std::uint32_t sampleRate, std::size_t channels, TMeasureKernel kernel)
    : kernel_(kernel), factor_(FactorFor(sampleRate)), taps_(factor_ == 1 ? 1 : TapsPerPhase), history_(channels) {
    // A sinc of the original rate under a Hann window, sampled at the
    // oversampled rate: phase p takes every factor-th value from p. Phase 0
    // falls on the samples themselves, whose peak is taken as they come, so
    // only the phases between them are kept. Each phase passes a constant
    // signal unchanged.
    const double half = static_cast<double>(taps_) / 2;
    phases_.assign((factor_ - 1) * taps_, 0);
    for (std::size_t phase = 1; phase < factor_; ++phase) {
        std::vector<double> values(taps_);
        double sum = 0;
        for (std::size_t tap = 0; tap < taps_; ++tap) {
            const double m = static_cast<double>(tap) - (half - 1) + static_cast<double>(phase) / static_cast<double>(factor_);
            const double sinc = m == 0 ? 1 : std::sin(std::numbers::pi * m) / (std::numbers::pi * m);
            values[tap] = std::abs(m) < half ? sinc * 0.5 * (1 + std::cos(std::numbers::pi * m / half)) : 0;
            sum += values[tap];
        }
        double gain = 0;
        for (std::size_t tap = 0; tap < taps_; ++tap) {
            phases_[(phase - 1) * taps_ + (taps_ - 1 - tap)] = static_cast<float>(values[tap] / sum);
            gain += std::abs(values[tap] / sum);
        }
        gain_ = std::max(gain_, gain);
    }
    for (auto& samples : history_) samples.assign(taps_ - 1, 0);
}

double TTruePeak::HighestOf(const float* x, std::size_t count) const {
    float most = 0;
    for (std::size_t i = AbsolutePeakKernel(kernel_, x, count, most); i < count; ++i) most = std::max(most, std::abs(x[i]));
    return most;
}

void TTruePeak::Oversample(const float* x, std::size_t outputs) {
    for (std::size_t start = 0; start < outputs; start += StretchFrames) {
        const std::size_t count = std::min(StretchFrames, outputs - start);
        const float* from = x + start;
        // Between these samples nothing can pass what is already found: no need to look.
        if (HighestOf(from, count + taps_ - 1) * gain_ <= peak_) continue;
        float most = 0;
        const std::size_t phaseCount = factor_ - 1;
        const std::size_t done = InterpolatedPeakKernel(kernel_, from, count, phases_.data(), phaseCount, taps_, most);
        for (std::size_t phase = 0; phase < phaseCount; ++phase) {
            const float* taps = &phases_[phase * taps_];
            for (std::size_t i = done; i < count; ++i) {
                float sum = 0;
                for (std::size_t tap = 0; tap < taps_; ++tap) sum += taps[tap] * from[i + tap];
                most = std::max(most, std::abs(sum));
            }
        }
        peak_ = std::max(peak_, static_cast<double>(most));
    }
}

void TTruePeak::Add(const float* const* channels, std::size_t frames) {
    const std::size_t held = taps_ - 1;
    for (std::size_t channel = 0; channel < history_.size(); ++channel) {
        const float* x = channels[channel];
        peak_ = std::max(peak_, HighestOf(x, frames));
        if (factor_ == 1) continue;
        // The outputs that reach back into the last block, from the samples
        // held of it and the first of this one; then the rest in place.
        std::vector<float>& joined = history_[channel];
        const std::size_t early = std::min(frames, held);
        joined.insert(joined.end(), x, x + std::min(frames, 2 * held));
        Oversample(joined.data(), early);
        if (frames > held) Oversample(x, frames - held);
        if (frames >= held) joined.assign(x + frames - held, x + frames);
        else joined.erase(joined.begin(), joined.end() - static_cast<std::ptrdiff_t>(held));
    }
}

}  // namespace twinlace
