#pragma once

#include <cstddef>

namespace twinlace {

// Writes `frames` frames of `sampleBytes` bytes per channel to `stereo`:
// one sample of `left`, then one of `right`, and so on.
void Interleave(const unsigned char* left, const unsigned char* right, unsigned char* stereo,
                std::size_t frames, std::size_t sampleBytes);

}  // namespace twinlace
