#pragma once

#include "ShuffleKernels.h"

#include <cstddef>

namespace twinlace {

// Writes `frames` frames of `count` channels, `sampleBytes` bytes per sample,
// to `interleaved`: one sample of `channels[0]`, then of `channels[1]`, ...
// 24-bit samples go through `kernel`.
void Interleave(const unsigned char* const* channels, std::size_t count, unsigned char* interleaved,
                std::size_t frames, std::size_t sampleBytes, TShuffleKernel kernel = BestShuffleKernel());

// The reverse: `frames` frames of `count` channels from `interleaved`, each
// channel's samples to `channels[c]`, one after another.
void Deinterleave(const unsigned char* interleaved, std::size_t count, unsigned char* const* channels,
                  std::size_t frames, std::size_t sampleBytes, TShuffleKernel kernel = BestShuffleKernel());

}  // namespace twinlace
