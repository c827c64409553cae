#pragma once

#include <cstddef>
#include <vector>

namespace twinlace {

// How pairs of 24-bit samples move between channels and frames: with the
// processor's byte shuffles where it has them (64 bytes at a time with
// AVX-512 VBMI, 16 with SSSE3), else sample by sample. Chosen when the
// program runs. Six 24-bit channels (5.1) move with AVX-512 VBMI too, as
// three pairs, and pairs of 16-bit samples split with it; other counts go
// sample by sample: a plain loop with the count known when compiling moves
// them as fast as general shuffles did.
enum class TShuffleKernel { Portable, Ssse3, Avx512Vbmi };

// The kernels this processor runs, best first; Portable, last, runs anywhere.
const std::vector<TShuffleKernel>& SupportedShuffleKernels();

inline TShuffleKernel BestShuffleKernel() {
    return SupportedShuffleKernels().front();
}

// Interleave or split the first frames of a pair of 3-byte samples, as
// many as the kernel takes whole rounds of without touching a byte outside
// the buffers, and say how many (none for Portable); the caller moves the rest.
std::size_t InterleaveThreeBytePair(TShuffleKernel kernel, const unsigned char* left, const unsigned char* right,
                                    unsigned char* stereo, std::size_t frames);
std::size_t DeinterleaveThreeBytePair(TShuffleKernel kernel, const unsigned char* stereo, unsigned char* left,
                                      unsigned char* right, std::size_t frames);
// Splitting pairs of 2-byte samples; only AVX-512 VBMI takes any.
std::size_t DeinterleaveTwoBytePair(TShuffleKernel kernel, const unsigned char* stereo, unsigned char* left,
                                    unsigned char* right, std::size_t frames);
// The same for six channels of 3-byte samples; only AVX-512 VBMI takes any.
std::size_t InterleaveThreeByteSix(TShuffleKernel kernel, const unsigned char* const* channels, unsigned char* interleaved,
                                   std::size_t frames);
std::size_t DeinterleaveThreeByteSix(TShuffleKernel kernel, const unsigned char* interleaved, unsigned char* const* channels,
                                     std::size_t frames);

}  // namespace twinlace
