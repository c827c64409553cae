#include "Interleave.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace twinlace {
namespace {

// Samples of 1, 2 or 4 bytes: each frame is built as one word of twice the
// width, which compilers turn into vector shuffles.
template <typename Sample, typename Frame>
void InterleaveWords(const unsigned char* left, const unsigned char* right, unsigned char* stereo, std::size_t frames) {
    static_assert(sizeof(Frame) == 2 * sizeof(Sample));
    for (std::size_t i = 0; i < frames; ++i) {
        Sample l, r;
        std::memcpy(&l, left + i * sizeof(Sample), sizeof(Sample));
        std::memcpy(&r, right + i * sizeof(Sample), sizeof(Sample));
        const Frame frame = static_cast<Frame>(static_cast<Frame>(l) | (static_cast<Frame>(r) << (8 * sizeof(Sample))));
        std::memcpy(stereo + i * sizeof(Frame), &frame, sizeof(Frame));
    }
}

// The byte order of a frame word above holds on little-endian hosts only.
constexpr bool LittleEndianHost = std::endian::native == std::endian::little;

void InterleaveBytes(const unsigned char* left, const unsigned char* right, unsigned char* stereo, std::size_t frames,
                     std::size_t sampleBytes) {
    for (std::size_t i = 0; i < frames; ++i) {
        std::memcpy(stereo, left + i * sampleBytes, sampleBytes);
        std::memcpy(stereo + sampleBytes, right + i * sampleBytes, sampleBytes);
        stereo += 2 * sampleBytes;
    }
}

// 24-bit samples, the other common size: a size known at compile time makes
// each copy a few moves instead of a call.
void InterleaveThreeByteSamples(const unsigned char* left, const unsigned char* right, unsigned char* stereo,
                                std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
        std::memcpy(stereo + 6 * i, left + 3 * i, 3);
        std::memcpy(stereo + 6 * i + 3, right + 3 * i, 3);
    }
}

}  // namespace

void Interleave(const unsigned char* left, const unsigned char* right, unsigned char* stereo,
                std::size_t frames, std::size_t sampleBytes) {
    if constexpr (LittleEndianHost) {
        switch (sampleBytes) {
        case 1: return InterleaveWords<std::uint8_t, std::uint16_t>(left, right, stereo, frames);
        case 2: return InterleaveWords<std::uint16_t, std::uint32_t>(left, right, stereo, frames);
        case 4: return InterleaveWords<std::uint32_t, std::uint64_t>(left, right, stereo, frames);
        default: break;
        }
    }
    if (sampleBytes == 3) return InterleaveThreeByteSamples(left, right, stereo, frames);
    InterleaveBytes(left, right, stereo, frames, sampleBytes);
}

}  // namespace twinlace
