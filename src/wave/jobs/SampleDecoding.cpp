#include "SampleDecoding.h"

#include "ByteOrder.h"
#include "MeasureKernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace twinlace {
namespace {

template <std::size_t Bytes>
float IntegerAt(const unsigned char* at) {
    if constexpr (Bytes == 1) return static_cast<float>(static_cast<int>(at[0]) - 128) * (1.0f / 128);
    if constexpr (Bytes == 2) return static_cast<float>(static_cast<std::int16_t>(ReadLe16(at))) * (1.0f / 32768);
    if constexpr (Bytes == 3) {
        const auto value = static_cast<std::int32_t>(std::uint32_t{at[0]} << 8 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 24);
        return static_cast<float>(value >> 8) * (1.0f / 8388608);
    }
    if constexpr (Bytes == 4) return static_cast<float>(static_cast<std::int32_t>(ReadLe32(at))) * (1.0f / 2147483648.0f);
}

// A sample that is not a number or infinite is read as silence: the channel
// check names it, and one such sample would otherwise spoil every later
// figure of the meter's filters.
float FloatAt(const unsigned char* at, std::size_t bytes) {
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
    const std::size_t first = DecodeFramesKernel(BestMeasureKernel(), Bytes, channels, samples, frames, out);
    samples += first * channels * Bytes;
    for (std::size_t frame = first; frame < frames; ++frame)
        for (std::size_t channel = 0; channel < channels; ++channel, samples += Bytes) out[channel][frame] = IntegerAt<Bytes>(samples);
}

}  // namespace

TPlanarSamples::TPlanarSamples(const TOutputFormat& format) : format_(format), starts_(format.channels) {}

std::size_t TPlanarSamples::Decode(const unsigned char* samples, std::size_t bytes) {
    const std::size_t channels = format_.channels;
    const std::size_t frames = bytes / format_.FrameBytes();
    samples_.resize(frames * channels);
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
