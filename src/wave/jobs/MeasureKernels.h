#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace twinlace {

// How the channel check and the loudness meter run their inner loops: with
// AVX2 and FMA where the processor has them, else the portable loops.
// Chosen when the program runs.
enum class TMeasureKernel { Portable, Avx2 };

// The kernels this processor runs, best first; Portable, last, runs anywhere.
const std::vector<TMeasureKernel>& SupportedMeasureKernels();

inline TMeasureKernel BestMeasureKernel() {
    return SupportedMeasureKernels().front();
}

// The lowest and highest value of each of `channels` interleaved channels
// over the first samples of `samples` (`count` samples of 2, 3 or 4 bytes),
// as many whole rounds as the kernel takes without reading past them; merged
// into `lowest` and `highest` (3-byte samples as 256 times their value). In
// the same pass, the places of the samples whose value is `high` or more or
// `low` or less (in that scale) are appended to `places`, in order: samples
// at full scale are few, unless the file clips. Says how many samples it took
// (whole frames; none for Portable).
std::size_t IntegerExtremesKernel(TMeasureKernel kernel, std::size_t sampleBytes, const unsigned char* samples,
                                  std::size_t count, std::size_t channels, std::int32_t* lowest, std::int32_t* highest,
                                  std::int32_t high, std::int32_t low, std::vector<std::uint32_t>& places);

// The same for 32-bit floats, samples that are not numbers or infinite
// counted in `notFinite` and left out of the extremes.
std::size_t FloatExtremesKernel(TMeasureKernel kernel, const unsigned char* samples, std::size_t count, std::size_t channels,
                                float* lowest, float* highest, std::uint64_t* notFinite);

// The highest absolute value of `phaseCount` interpolated signals (phase
// p's `taps` taps at phases[p * taps]) at the first outputs of x: output i
// takes x[i] to x[i + taps - 1]. Says how many outputs it took and raises
// `most` to their highest (none for Portable, or for more than three phases).
std::size_t InterpolatedPeakKernel(TMeasureKernel kernel, const float* x, std::size_t outputs, const float* phases,
                                   std::size_t phaseCount, std::size_t taps, float& most);

// The highest absolute value of the first samples of x, raising `most`; says
// how many it took (none for Portable).
std::size_t AbsolutePeakKernel(TMeasureKernel kernel, const float* x, std::size_t count, float& most);

// Interleaved frames of 2- or 3-byte integers of one or two channels as
// floats of full scale 1, one array per channel: the first frames, as many
// as the kernel takes; says how many (none for Portable or other shapes).
std::size_t DecodeFramesKernel(TMeasureKernel kernel, std::size_t sampleBytes, std::size_t channels,
                               const unsigned char* samples, std::size_t frames, float* const* out);

// BS.1770-4's K-weighting: a high shelf for the head, then a high pass.
struct TBiquad {
    double b0, b1, b2, a1, a2;
};
struct TKFilters {
    TBiquad shelf, highPass;
};
struct TKState {
    double s1 = 0, s2 = 0, t1 = 0, t2 = 0;  // both filters, transposed direct form II
};

// Both filters as one step over eight samples, the same linear map written
// out: what each part of the state and each of the eight samples adds to the
// eight outputs and to the state after them. Taken that way a channel's
// samples wait on one another once per eight, not at every sample.
struct TKWeighting {
    TKFilters filters;
    double stateToOut[4][8], inToOut[8][8], stateToState[4][4], inToState[8][4];
};
TKWeighting KWeightingOf(const TKFilters& filters);

// Both filters over `count` samples of each of `channels` channels (x, one
// array each), carrying each channel's state on and adding its squares to
// `squares`. Runs anywhere; with AVX2 and FMA in steps of eight.
void KWeightingKernel(TMeasureKernel kernel, const TKWeighting& weighting, TKState* states, const float* const* x,
                      std::size_t channels, std::size_t count, double* squares);

}  // namespace twinlace
