#pragma once

#include <cstddef>
#include <vector>

namespace twinlace {

// How 24-bit samples move between channels and frames: with the processor's
// byte shuffles where it has them (64 bytes at a time with AVX-512 VBMI, 16
// with SSSE3), else sample by sample. Chosen when the program runs.
enum class TShuffleKernel { Portable, Ssse3, Avx512Vbmi };

// The kernels this processor runs, best first; Portable, last, runs anywhere.
const std::vector<TShuffleKernel>& SupportedShuffleKernels();

inline TShuffleKernel BestShuffleKernel() {
    return SupportedShuffleKernels().front();
}

enum class TShuffleDirection { Interleave, Deinterleave };

// The most channels the shuffle kernels take; more go sample by sample.
inline constexpr std::size_t MostShuffledChannels = 8;

// Moves the first frames of `frames` frames of `count` channels of 3-byte
// samples: from `channels` into `interleaved[0]`, or back. Takes as many
// frames as the kernel moves without touching a byte outside the buffers,
// and says how many (none for Portable, or for a count it does not take);
// the caller moves the rest.
std::size_t ShuffleThreeByteFrames(TShuffleKernel kernel, TShuffleDirection direction, const unsigned char* const* sources,
                                   unsigned char* const* destinations, std::size_t count, std::size_t frames);

}  // namespace twinlace
