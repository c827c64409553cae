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

}  // namespace

TTruePeak::TTruePeak(std::uint32_t sampleRate, std::size_t channels)
    : factor_(FactorFor(sampleRate)), taps_(factor_ == 1 ? 1 : TapsPerPhase), history_(channels) {
    // A sinc of the original rate under a Hann window, sampled at the
    // oversampled rate: phase p takes every factor-th value from p, and one
    // phase falls on the samples themselves. Each phase passes a constant
    // signal unchanged.
    const double half = static_cast<double>(taps_) / 2;
    phases_.assign(factor_ * taps_, 0);
    for (std::size_t phase = 0; phase < factor_; ++phase) {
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
            phases_[phase * taps_ + (taps_ - 1 - tap)] = static_cast<float>(values[tap] / sum);
            gain += std::abs(values[tap] / sum);
        }
        gain_ = std::max(gain_, gain);
    }
    for (auto& samples : history_) samples.assign(taps_ - 1, 0);
}

void TTruePeak::Add(const float* const* channels, std::size_t frames) {
    out_.resize(frames);
    const auto highestOf = [](const float* from, const float* to) {
        float highest = 0;
        for (; from != to; ++from) highest = std::max(highest, std::abs(*from));
        return static_cast<double>(highest);
    };
    for (std::size_t channel = 0; channel < history_.size(); ++channel) {
        std::vector<float>& samples = history_[channel];
        samples.insert(samples.end(), channels[channel], channels[channel] + frames);
        peak_ = std::max(peak_, highestOf(channels[channel], channels[channel] + frames));
        // Between these samples nothing can pass what is already found: no need to look.
        if (factor_ > 1 && highestOf(samples.data(), samples.data() + samples.size()) * gain_ > peak_) {
            for (std::size_t phase = 0; phase < factor_; ++phase) {
                const float* taps = &phases_[phase * taps_];
                std::fill(out_.begin(), out_.end(), 0.0f);
                for (std::size_t tap = 0; tap < taps_; ++tap) {
                    const float coefficient = taps[tap];
                    const float* from = samples.data() + tap;
                    for (std::size_t i = 0; i < frames; ++i) out_[i] += coefficient * from[i];
                }
                peak_ = std::max(peak_, highestOf(out_.data(), out_.data() + frames));
            }
        }
        samples.erase(samples.begin(), samples.end() - static_cast<std::ptrdiff_t>(taps_ - 1));
    }
}

}  // namespace twinlace
