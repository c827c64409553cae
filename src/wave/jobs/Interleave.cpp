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

// A surround layout's count of channels, known when compiling: the channel
// pointers stay in registers and each frame is a run of plain moves. 24-bit
// samples move as four bytes whose spare byte the next move overwrites, as
// for pairs below; the last frame, whose spare byte would fall outside the
// buffers, moves exactly.
template <std::size_t Count, std::size_t SampleBytes>
void InterleaveCount(const unsigned char* const* channels, unsigned char* interleaved, std::size_t frames) {
    constexpr std::size_t Move = SampleBytes == 3 ? 4 : SampleBytes;
    const unsigned char* in[Count];
    for (std::size_t channel = 0; channel < Count; ++channel) in[channel] = channels[channel];
    const std::size_t wide = Move == SampleBytes || frames == 0 ? frames : frames - 1;
    for (std::size_t i = 0; i < wide; ++i)
        for (std::size_t channel = 0; channel < Count; ++channel)
            std::memcpy(interleaved + (i * Count + channel) * SampleBytes, in[channel] + i * SampleBytes, Move);
    for (std::size_t i = wide; i < frames; ++i)
        for (std::size_t channel = 0; channel < Count; ++channel)
            std::memcpy(interleaved + (i * Count + channel) * SampleBytes, in[channel] + i * SampleBytes, SampleBytes);
}

template <std::size_t SampleBytes>
bool InterleaveSurround(const unsigned char* const* channels, std::size_t count, unsigned char* interleaved,
                        std::size_t frames) {
    switch (count) {
    case 3: InterleaveCount<3, SampleBytes>(channels, interleaved, frames); return true;
    case 4: InterleaveCount<4, SampleBytes>(channels, interleaved, frames); return true;
    case 5: InterleaveCount<5, SampleBytes>(channels, interleaved, frames); return true;
    case 6: InterleaveCount<6, SampleBytes>(channels, interleaved, frames); return true;
    case 8: InterleaveCount<8, SampleBytes>(channels, interleaved, frames); return true;
    default: return false;
    }
}

// Any number of channels: one sample at a time. A size known when compiling
// makes each copy a plain move.
template <std::size_t SampleBytes>
void InterleaveFixed(const unsigned char* const* channels, std::size_t count, unsigned char* interleaved,
                     std::size_t frames) {
    if (InterleaveSurround<SampleBytes>(channels, count, interleaved, frames)) return;
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t channel = 0; channel < count; ++channel) {
            std::memcpy(interleaved, channels[channel] + i * SampleBytes, SampleBytes);
            interleaved += SampleBytes;
        }
}

void InterleaveSamples(const unsigned char* const* channels, std::size_t count, unsigned char* interleaved,
                       std::size_t frames, std::size_t sampleBytes) {
    switch (sampleBytes) {
    case 1: return InterleaveFixed<1>(channels, count, interleaved, frames);
    case 2: return InterleaveFixed<2>(channels, count, interleaved, frames);
    case 3: return InterleaveFixed<3>(channels, count, interleaved, frames);
    case 4: return InterleaveFixed<4>(channels, count, interleaved, frames);
    case 8: return InterleaveFixed<8>(channels, count, interleaved, frames);
    default: break;
    }
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t channel = 0; channel < count; ++channel) {
            std::memcpy(interleaved, channels[channel] + i * sampleBytes, sampleBytes);
            interleaved += sampleBytes;
        }
}

// 24-bit samples, the other common size: each sample moves as four bytes,
// whose spare byte the next move overwrites; the last frame, whose spare
// byte would fall outside the buffers, moves exactly.
void InterleaveThreeByteSamples(const unsigned char* left, const unsigned char* right, unsigned char* stereo,
                                std::size_t frames) {
    if (frames == 0) return;
    for (std::size_t i = 0; i + 1 < frames; ++i) {
        std::uint32_t l, r;
        std::memcpy(&l, left + 3 * i, 4);
        std::memcpy(&r, right + 3 * i, 4);
        std::memcpy(stereo + 6 * i, &l, 4);
        std::memcpy(stereo + 6 * i + 3, &r, 4);
    }
    const std::size_t last = frames - 1;
    std::memcpy(stereo + 6 * last, left + 3 * last, 3);
    std::memcpy(stereo + 6 * last + 3, right + 3 * last, 3);
}

}  // namespace

void Interleave(const unsigned char* const* channels, std::size_t count, unsigned char* interleaved,
                std::size_t frames, std::size_t sampleBytes, TShuffleKernel kernel) {
    if (count == 1) return frames == 0 ? void() : void(std::memcpy(interleaved, channels[0], frames * sampleBytes));
    // Pairs, the common case, take the fast paths.
    if (count == 2) {
        const unsigned char* left = channels[0];
        const unsigned char* right = channels[1];
        if constexpr (LittleEndianHost) {
            switch (sampleBytes) {
            case 1: return InterleaveWords<std::uint8_t, std::uint16_t>(left, right, interleaved, frames);
            case 2: return InterleaveWords<std::uint16_t, std::uint32_t>(left, right, interleaved, frames);
            case 3: {
                const std::size_t done = InterleaveThreeBytePair(kernel, left, right, interleaved, frames);
                return InterleaveThreeByteSamples(left + 3 * done, right + 3 * done, interleaved + 6 * done, frames - done);
            }
            case 4: return InterleaveWords<std::uint32_t, std::uint64_t>(left, right, interleaved, frames);
            default: break;
            }
        }
    }
    if (count == 6 && sampleBytes == 3) {
        const std::size_t done = InterleaveThreeByteSix(kernel, channels, interleaved, frames);
        const unsigned char* const rest[] = {channels[0] + 3 * done, channels[1] + 3 * done, channels[2] + 3 * done,
                                             channels[3] + 3 * done, channels[4] + 3 * done, channels[5] + 3 * done};
        return InterleaveCount<6, 3>(rest, interleaved + 18 * done, frames - done);
    }
    InterleaveSamples(channels, count, interleaved, frames, sampleBytes);
}

}  // namespace twinlace
