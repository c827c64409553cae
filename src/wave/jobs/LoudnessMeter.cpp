/*
 * Measures loudness and true peak in the manner of ITU-R BS.1770 and EBU R 128. Add filters the
 * channels and sums their weighted squares into one energy per 100 ms step, and Result derives
 * every loudness figure from that list of steps, without changing the meter. The filters' states
 * and the unfinished step carry over between calls, so samples may come in pieces of any length.
 * For a file measured in parts, Prime warms up a meter with the frames before its part, and Append
 * joins the parts in order.
 */
#include "LoudnessMeter.h"

#include "WaveFormat.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace twinlace {
namespace {

namespace wf = wave_format;

constexpr double AbsoluteGate = -70;           // LUFS
constexpr double RelativeGate = -10;           // LU below the abs-gated mean: integrated
constexpr double RangeRelativeGate = -20;      // LU below it: loudness range
constexpr std::size_t MomentaryBlocks = 4;     // of 100 ms
constexpr std::size_t ShortTermBlocks = 30;
constexpr std::size_t RangeStepBlocks = 10;    // short-term windows for the range start a second apart
constexpr double RangeLowPercentile = 0.10, RangeHighPercentile = 0.95;

// An energy of 1 gives -0.691 and one of 0.5 about -3.70; zero has no logarithm and gives None.
// EnergyOf is the inverse, which lets the gates compare energies without taking logarithms.
double LoudnessOf(double energy) {
    return energy > 0 ? -0.691 + 10 * std::log10(energy) : TLoudness::None;
}
double EnergyOf(double loudness) {
    return std::pow(10.0, (loudness + 0.691) / 10);
}

// The energy of each window of `length` 100 ms blocks, every `step` of them.
std::vector<double> Windows(const std::vector<double>& energies, std::size_t length, std::size_t step, std::size_t framesPer100ms) {
    std::vector<double> windows;
    // Only whole windows count: five blocks with length 4 and step 1 give windows at 0 and 1, and
    // three blocks give none.
    for (std::size_t start = 0; start + length <= energies.size(); start += step) {
        const double sum = std::accumulate(energies.begin() + static_cast<std::ptrdiff_t>(start),
                                           energies.begin() + static_cast<std::ptrdiff_t>(start + length), 0.0);
        // The blocks hold sums of squares, not means, so the sum is divided by all the frames of
        // the window: 4 blocks of 4800 frames make 19200.
        windows.push_back(sum / static_cast<double>(length * framesPer100ms));
    }
    return windows;
}

// Those at or above the absolute gate, then those at or above `relative` LU
// below their own mean.
std::vector<double> Gated(std::vector<double> windows, double relative) {
    const double absolute = EnergyOf(AbsoluteGate);
    // Must come before the mean is taken, or silence would pull the relative threshold down.
    std::erase_if(windows, [&](double energy) { return energy < absolute; });
    if (windows.empty()) return windows;
    const double mean = std::accumulate(windows.begin(), windows.end(), 0.0) / static_cast<double>(windows.size());
    // A ratio is enough here, as the offset of -0.691 cancels out: -10 LU is a tenth of the mean
    // energy, -20 LU a hundredth. The loudest window is never below the mean, so at least one
    // survives.
    const double threshold = mean * std::pow(10.0, relative / 10);
    std::erase_if(windows, [&](double energy) { return energy < threshold; });
    return windows;
}

double Highest(const std::vector<double>& windows) {
    return windows.empty() ? TLoudness::None : LoudnessOf(*std::max_element(windows.begin(), windows.end()));
}

}  // namespace

// Expects a single speaker bit; a mask of several matches no case and weighs 1. A weight of 0
// keeps the low-frequency channel out of the loudness altogether.
double LoudnessWeightOf(std::uint32_t speakerBit) {
    switch (speakerBit) {
    case wf::LowFrequency:
        return 0;
    case wf::BackLeft:
    case wf::BackRight:
    case wf::SideLeft:
    case wf::SideRight:
        return 1.41;
    default:
        return 1;
    }
}

// The channels are counted through weights_ because the parameter has been moved from by then, so
// weights_ has to be declared before truePeak_.
TLoudnessMeter::TLoudnessMeter(std::uint32_t sampleRate, std::vector<double> weights, TMeasureKernel kernel)
    : kernel_(kernel), weights_(std::move(weights)), framesPer100ms_(LoudnessStepFrames(sampleRate)),
      truePeak_(sampleRate, weights_.size(), kernel) {
    // Channels of weight 0 are not filtered at all; weighed_ maps the packed index used by states_
    // and squares_ back to the channel.
    for (std::size_t c = 0; c < weights_.size(); ++c)
        if (weights_[c] != 0) weighed_.push_back(c);
    states_.resize(weighed_.size());
    squares_.assign(weighed_.size(), 0);
    const double rate = sampleRate;
    TKFilters filters;
    // The high shelf that stands for the head.
    {
        const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(std::numbers::pi * f0 / rate);
        const double vh = std::pow(10.0, gain / 20), vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1 + k / q + k * k;
        // Three feed-forward coefficients, then two feedback ones, divided by a0. They are worked
        // out for the rate at hand; at 48 kHz the first comes to about 1.535.
        filters.shelf = {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                  2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    }
    // The high pass of the revised low-frequency B-curve.
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(std::numbers::pi * f0 / rate);
        const double a0 = 1 + k / q + k * k;
        // The first three add up to 0, so a constant offset in the samples is filtered out.
        filters.highPass = {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    }
    weighting_ = KWeightingOf(filters);
}

void TLoudnessMeter::Add(const float* const* channels, std::size_t frames) {
    // Takes every channel, also those that carry no weight in the loudness.
    truePeak_.Add(channels, frames);
    const std::size_t count = weighed_.size();
    std::vector<const float*> at(count);
    for (std::size_t done = 0; done < frames;) {
        // Stops at the end of the step: with 4800 frames per step and 4000 filled, 1000 new frames
        // go in as 800 and then 200.
        const std::size_t some = std::min(frames - done, framesPer100ms_ - filled_);
        for (std::size_t c = 0; c < count; ++c) at[c] = channels[weighed_[c]] + done;
        KWeightingKernel(kernel_, weighting_, states_.data(), at.data(), count, some, squares_.data());
        done += some;
        filled_ += some;
        if (filled_ == framesPer100ms_) {
            double energy = 0;
            for (std::size_t c = 0; c < count; ++c) energy += weights_[weighed_[c]] * squares_[c];
            energies_.push_back(energy);
            // Only the sums start afresh; states_ stays, since the filters run on across steps.
            std::fill(squares_.begin(), squares_.end(), 0.0);
            filled_ = 0;
        }
    }
}

// Brings the filters to where they would be had the meter heard the frames before its part. Their
// squares are thrown away, and energies_ and filled_ stay as they are, so the first step still
// begins with the first frame given to Add.
void TLoudnessMeter::Prime(const float* const* channels, std::size_t frames) {
    truePeak_.Add(channels, frames);
    std::vector<const float*> at(weighed_.size());
    for (std::size_t c = 0; c < weighed_.size(); ++c) at[c] = channels[weighed_[c]];
    std::vector<double> ignored(weighed_.size(), 0);
    KWeightingKernel(kernel_, weighting_, states_.data(), at.data(), at.size(), frames, ignored.data());
}

void TLoudnessMeter::Append(const TLoudnessMeter& later) {
    energies_.insert(energies_.end(), later.energies_.begin(), later.energies_.end());
    // The unfinished step of this meter gives way to the later one's, so this part has to end on a
    // whole step for no samples to be lost.
    squares_ = later.squares_;
    filled_ = later.filled_;
    truePeak_.Raise(later.truePeak_.Peak());
}

// Frames of a step not yet full are left out of the loudness figures, but count for the true peak.
TLoudness TLoudnessMeter::Result() const {
    TLoudness result;
    const auto momentary = Windows(energies_, MomentaryBlocks, 1, framesPer100ms_);
    const auto integrated = Gated(momentary, RelativeGate);
    if (!integrated.empty())
        result.integrated = LoudnessOf(std::accumulate(integrated.begin(), integrated.end(), 0.0) / static_cast<double>(integrated.size()));
    auto ranged = Gated(Windows(energies_, ShortTermBlocks, RangeStepBlocks, framesPer100ms_), RangeRelativeGate);
    if (!ranged.empty()) {
        std::sort(ranged.begin(), ranged.end());
        const auto at = [&](double percentile) {
            // Adding 0.5 rounds to the nearest place: of 21 windows the high percentile takes
            // index 19 and the low one index 2. A single window serves as both, which makes the
            // range 0.
            return ranged[static_cast<std::size_t>(static_cast<double>(ranged.size() - 1) * percentile + 0.5)];
        };
        result.range = LoudnessOf(at(RangeHighPercentile)) - LoudnessOf(at(RangeLowPercentile));
    }
    const double peak = truePeak_.Peak();
    // A peak of 1 is 0 dB, and 0.5 about -6.02.
    result.truePeak = peak > 0 ? 20 * std::log10(peak) : TLoudness::None;
    result.momentaryMax = Highest(momentary);
    // The highest values are taken from ungated windows, and here at every 100 ms, as the
    // one-second steps of the range could miss the loudest.
    result.shortTermMax = Highest(Windows(energies_, ShortTermBlocks, 1, framesPer100ms_));
    return result;
}

}  // namespace twinlace
