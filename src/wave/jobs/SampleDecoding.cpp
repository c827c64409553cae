/*
 * Turns interleaved integer or float samples into one float array per channel. Decode sizes a
 * single buffer, points each channel at its own stretch of it, and fills the stretches by coding
 * and sample size. For integers the fastest kernel takes the first frames and a plain loop the
 * rest, so both must give the same scale.
 */
#include "SampleDecoding.h"

#include "ByteOrder.h"
#include "MeasureKernels.h"
#include "SampleValues.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace twinlace {
namespace {

template <std::size_t Bytes>
float IntegerAt(const unsigned char* at) {
    // For 2 bytes this is 1/32768, so -32768 becomes -1 and 32767 just under 1.
    constexpr float scale = 1.0f / static_cast<float>(std::int64_t{1} << (8 * Bytes - 1));
    return static_cast<float>(IntegerSampleAt<Bytes>(at)) * scale;
}

// A sample that is not a number or infinite is read as silence: the channel
// check names it, and one such sample would otherwise spoil every later
// figure of the meter's filters.
float FloatAt(const unsigned char* at, std::size_t bytes) {
    // Copied with memcpy because a sample may lie at an address not aligned for its type.
    float value;
    if (bytes == 4) {
        std::memcpy(&value, at, 4);
    } else {
        double wide;
        std::memcpy(&wide, at, 8);
        value = static_cast<float>(wide);
    }
    return std::isfinite(value) ? value : 0.0f;
}

template <std::size_t Bytes>
void DecodeIntegers(const unsigned char* samples, std::size_t frames, std::size_t channels, float* const* out) {
    // The kernel may take no frames at all, as with 1-byte samples; the loop then does all of them
    // from frame 0.
    const std::size_t first = DecodeFramesKernel(BestMeasureKernel(), Bytes, channels, samples, frames, out);
    samples += first * channels * Bytes;
    for (std::size_t frame = first; frame < frames; ++frame)
        for (std::size_t channel = 0; channel < channels; ++channel, samples += Bytes) out[channel][frame] = IntegerAt<Bytes>(samples);
}

}  // namespace

TPlanarSamples::TPlanarSamples(const TOutputFormat& format) : format_(format), starts_(format.channels) {}

std::size_t TPlanarSamples::Decode(const unsigned char* samples, std::size_t bytes) {
    const std::size_t channels = format_.channels;
    // Bytes after the last whole frame are left out: 20 bytes of 6-byte frames give 3 frames.
    const std::size_t frames = bytes / format_.FrameBytes();
    samples_.resize(frames * channels);
    // Set again at each call, after the resize, which may move the buffer, and because the
    // stretches depend on the frame count: with 100 frames, channel 1 starts at 100.
    for (std::size_t channel = 0; channel < channels; ++channel) starts_[channel] = samples_.data() + channel * frames;
    float* const* out = starts_.data();
    if (format_.coding == TSampleCoding::Float) {
        for (std::size_t frame = 0; frame < frames; ++frame)
            for (std::size_t channel = 0; channel < channels; ++channel, samples += format_.sampleBytes)
                out[channel][frame] = FloatAt(samples, format_.sampleBytes);
        return frames;
    }
    switch (format_.sampleBytes) {
    case 1: DecodeIntegers<1>(samples, frames, channels, out); break;
    case 2: DecodeIntegers<2>(samples, frames, channels, out); break;
    case 3: DecodeIntegers<3>(samples, frames, channels, out); break;
    default: DecodeIntegers<4>(samples, frames, channels, out); break;
    }
    return frames;
}

}  // namespace twinlace
