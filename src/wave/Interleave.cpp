#include "Interleave.h"

#include <cstring>

namespace twinlace {
namespace {

// A fixed sample size lets the compiler turn each copy into one move.
template <std::size_t SampleBytes>
void InterleaveFixed(const unsigned char* left, const unsigned char* right, unsigned char* stereo,
                     std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
        std::memcpy(stereo, left + i * SampleBytes, SampleBytes);
        std::memcpy(stereo + SampleBytes, right + i * SampleBytes, SampleBytes);
        stereo += 2 * SampleBytes;
    }
}

}  // namespace

void Interleave(const unsigned char* left, const unsigned char* right, unsigned char* stereo,
                std::size_t frames, std::size_t sampleBytes) {
    switch (sampleBytes) {
    case 1: return InterleaveFixed<1>(left, right, stereo, frames);
    case 2: return InterleaveFixed<2>(left, right, stereo, frames);
    case 3: return InterleaveFixed<3>(left, right, stereo, frames);
    case 4: return InterleaveFixed<4>(left, right, stereo, frames);
    default:
        for (std::size_t i = 0; i < frames; ++i) {
            std::memcpy(stereo, left + i * sampleBytes, sampleBytes);
            std::memcpy(stereo + sampleBytes, right + i * sampleBytes, sampleBytes);
            stereo += 2 * sampleBytes;
        }
    }
}

}  // namespace twinlace
