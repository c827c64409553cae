/*
 * Splits interleaved frames into one buffer per channel, choosing the quickest way for the count
 * of channels and the sample size. One channel is a single copy, common pairs and 24-bit
 * six-channel frames have paths of their own, and the rest goes through copy loops specialised by
 * size and count where possible. Where a shuffle kernel is used, it reports how many leading
 * frames it has done, and a plain loop takes up the rest from there. Input and output buffers must
 * not overlap.
 */
#include "Interleave.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace twinlace {
namespace {

// Pairs of 1, 2 or 4-byte samples: each frame is read as one word of twice
// the width and split, which compilers turn into vector shuffles.
template <typename Sample, typename Frame>
void SplitWords(const unsigned char* stereo, unsigned char* left, unsigned char* right, std::size_t frames) {
    static_assert(sizeof(Frame) == 2 * sizeof(Sample));
    for (std::size_t i = 0; i < frames; ++i) {
        Frame frame;
        std::memcpy(&frame, stereo + i * sizeof(Frame), sizeof(Frame));
        // On a little-endian host the first sample in memory is the low half of the word: the
        // bytes 01 00 02 00 read as 0x00020001, so the narrowing cast gives 1 for the left and the
        // shift by 16 gives 2 for the right.
        const auto l = static_cast<Sample>(frame);
        const auto r = static_cast<Sample>(frame >> (8 * sizeof(Sample)));
        std::memcpy(left + i * sizeof(Sample), &l, sizeof(Sample));
        std::memcpy(right + i * sizeof(Sample), &r, sizeof(Sample));
    }
}

// A count of channels known when compiling keeps the channel pointers in
// registers. 24-bit samples move as four bytes whose spare byte the next move
// overwrites; the last frame, whose spare byte would fall outside the
// buffers, moves exactly.
template <std::size_t Count, std::size_t SampleBytes>
void SplitCount(const unsigned char* interleaved, unsigned char* const* channels, std::size_t frames) {
    constexpr std::size_t Move = SampleBytes == 3 ? 4 : SampleBytes;
    unsigned char* out[Count];
    for (std::size_t channel = 0; channel < Count; ++channel) out[channel] = channels[channel];
    // Five 24-bit frames give four wide ones and one exact; other sizes have no spare byte, so
    // every frame is wide and the second loop does nothing. The test for zero keeps frames - 1
    // from wrapping round.
    const std::size_t wide = Move == SampleBytes || frames == 0 ? frames : frames - 1;
    // Frames must go upwards: frame 0 writes bytes 0 to 3 of a channel and frame 1 bytes 3 to 6,
    // which puts the right value in byte 3. In another order a spare byte would spoil a sample
    // already in place.
    for (std::size_t i = 0; i < wide; ++i)
        for (std::size_t channel = 0; channel < Count; ++channel)
            std::memcpy(out[channel] + i * SampleBytes, interleaved + (i * Count + channel) * SampleBytes, Move);
    for (std::size_t i = wide; i < frames; ++i)
        for (std::size_t channel = 0; channel < Count; ++channel)
            std::memcpy(out[channel] + i * SampleBytes, interleaved + (i * Count + channel) * SampleBytes, SampleBytes);
}

// Any number of channels, one sample at a time, after the counts of common layouts.
template <std::size_t SampleBytes>
void SplitFixed(const unsigned char* interleaved, std::size_t count, unsigned char* const* channels, std::size_t frames) {
    switch (count) {
    case 2: return SplitCount<2, SampleBytes>(interleaved, channels, frames);
    case 3: return SplitCount<3, SampleBytes>(interleaved, channels, frames);
    case 4: return SplitCount<4, SampleBytes>(interleaved, channels, frames);
    case 5: return SplitCount<5, SampleBytes>(interleaved, channels, frames);
    case 6: return SplitCount<6, SampleBytes>(interleaved, channels, frames);
    case 8: return SplitCount<8, SampleBytes>(interleaved, channels, frames);
    // Counts without a case, such as 7, go on to the loop below.
    default: break;
    }
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t channel = 0; channel < count; ++channel) {
            std::memcpy(channels[channel] + i * SampleBytes, interleaved, SampleBytes);
            interleaved += SampleBytes;
        }
}

constexpr bool LittleEndianHost = std::endian::native == std::endian::little;

}  // namespace

void Deinterleave(const unsigned char* interleaved, std::size_t count, unsigned char* const* channels,
                  std::size_t frames, std::size_t sampleBytes, TShuffleKernel kernel) {
    // With no frames the copy is skipped, because memcpy may not be given null pointers even for
    // zero bytes.
    if (count == 1) return frames == 0 ? void() : void(std::memcpy(channels[0], interleaved, frames * sampleBytes));
    if (count == 2 && LittleEndianHost) {
        switch (sampleBytes) {
        case 1: return SplitWords<std::uint8_t, std::uint16_t>(interleaved, channels[0], channels[1], frames);
        case 2: {
            // A frame takes 4 bytes of the input and 2 of each channel, so these offsets start the
            // word loop at the first frame the kernel left; with done at 0 it does them all.
            const std::size_t done = DeinterleaveTwoBytePair(kernel, interleaved, channels[0], channels[1], frames);
            return SplitWords<std::uint16_t, std::uint32_t>(interleaved + 4 * done, channels[0] + 2 * done,
                                                           channels[1] + 2 * done, frames - done);
        }
        case 3: {
            const std::size_t done = DeinterleaveThreeBytePair(kernel, interleaved, channels[0], channels[1], frames);
            unsigned char* const rest[] = {channels[0] + 3 * done, channels[1] + 3 * done};
            return SplitCount<2, 3>(interleaved + 6 * done, rest, frames - done);
        }
        case 4: return SplitWords<std::uint32_t, std::uint64_t>(interleaved, channels[0], channels[1], frames);
        // Pairs of other sizes, 8-byte samples among them, fall through to the general switch.
        default: break;
        }
    }
    // Needs no little-endian host, unlike the pairs above, since the remaining frames are moved as
    // bytes and never split by shifting. Six samples of 3 bytes make the 18 bytes per frame
    // skipped below.
    if (count == 6 && sampleBytes == 3) {
        const std::size_t done = DeinterleaveThreeByteSix(kernel, interleaved, channels, frames);
        unsigned char* const rest[] = {channels[0] + 3 * done, channels[1] + 3 * done, channels[2] + 3 * done,
                                       channels[3] + 3 * done, channels[4] + 3 * done, channels[5] + 3 * done};
        return SplitCount<6, 3>(interleaved + 18 * done, rest, frames - done);
    }
    switch (sampleBytes) {
    case 1: return SplitFixed<1>(interleaved, count, channels, frames);
    case 2: return SplitFixed<2>(interleaved, count, channels, frames);
    case 3: return SplitFixed<3>(interleaved, count, channels, frames);
    case 4: return SplitFixed<4>(interleaved, count, channels, frames);
    case 8: return SplitFixed<8>(interleaved, count, channels, frames);
    default: break;
    }
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t channel = 0; channel < count; ++channel) {
            std::memcpy(channels[channel] + i * sampleBytes, interleaved, sampleBytes);
            interleaved += sampleBytes;
        }
}

}  // namespace twinlace
