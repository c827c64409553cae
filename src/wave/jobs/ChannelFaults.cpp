/*
 * Scans interleaved samples block by block and words what seems wrong with the channels: samples
 * that are no finite numbers, silence, low level, runs at full scale, and pairs that are alike or
 * inverted. Add picks a decoder by sample format and passes the block to Look, which updates
 * extremes, clip runs and the surviving pairs. Runs reach across blocks through the frame count
 * and per-channel state, so blocks must come in file order. A file read in parts needs StartAt
 * before a later part's first Add, then Append joining the parts in order. Findings turns the
 * state into messages, which Finish adds to the run's result.
 */
#include "ChannelFaults.h"

#include "ByteOrder.h"
#include "ChannelCheck.h"
#include "MeasureKernels.h"
#include "SampleValues.h"
#include "Messages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace twinlace {
namespace {

// Decoder handed to Look for integer samples. A double holds any 32-bit integer exactly, so
// comparing and adding decoded values loses nothing.
template <std::size_t Bytes>
double IntegerAt(const unsigned char* at) {
    return IntegerSampleAt<Bytes>(at);
}

// Copies the bytes instead of casting the pointer, since a sample may start at an address not
// aligned for a float.
double Float32At(const unsigned char* at) {
    float value;
    std::memcpy(&value, at, 4);
    return value;
}
double Float64At(const unsigned char* at) {
    double value;
    std::memcpy(&value, at, 8);
    return value;
}

// The samples' lowest and highest values of each channel, and the places of
// those at full scale (`full`: the largest and smallest values), the pass
// every block takes: the processor's vectors where they serve, then one load
// and two comparisons a sample, no conversion, the channel count known when
// compiling where it is a common one. A 24-bit sample is loaded with the byte
// after it (every sample but the block's last has one) and shifted into the
// top of 32 bits, so values come 256 times too large until the end.
struct TFullScale {
    // The 24-bit scaling by 256 is applied inside IntegerExtremes, so callers pass unscaled
    // limits.
    std::int32_t high, low;  // in the samples' own scale
    // Indexes of samples within the block, counted across channels. They are only appended here,
    // so the caller empties the list before each block.
    std::vector<std::uint32_t>& places;
};

// KnownChannels of 0 means the count is known only at run time, and the arrays then take
// MostChannels entries. Otherwise the compiler can unroll the inner loop for the fixed count.
template <std::size_t Bytes, std::size_t KnownChannels>
void IntegerExtremes(const unsigned char* samples, std::size_t frames, std::size_t channels, std::int32_t* lowest,
                     std::int32_t* highest, const TFullScale& full) {
    const std::size_t count = KnownChannels != 0 ? KnownChannels : channels;
    constexpr std::int32_t scale = Bytes == 3 ? 256 : 1;
    const auto load = [](const unsigned char* at) -> std::int32_t {
        // The shift pushes the neighbour's byte out at the top and leaves the sample's sign bit in
        // bit 31, so no separate sign extension is needed.
        if constexpr (Bytes == 3) return static_cast<std::int32_t>(ReadLe32(at) << 8);
        else return IntegerSampleAt<Bytes>(at);
    };
    // Scaled limits still fit in 32 bits: for 24-bit samples 8388607 * 256 is 2147483392, and
    // -8388608 * 256 is exactly the smallest 32-bit value.
    const std::int32_t fullHigh = full.high * scale, fullLow = full.low * scale;
    std::int32_t low[KnownChannels != 0 ? KnownChannels : MostChannels], high[KnownChannels != 0 ? KnownChannels : MostChannels];
    // Starting from zero means the lowest value is at most 0 and the highest at least 0, so a
    // silent channel yields 0 for both.
    for (std::size_t channel = 0; channel < count; ++channel) low[channel] = high[channel] = 0;
    // The kernel's result counts samples; divided by the channel count it gives the first frame
    // left for the loops below. Those go on from the same low, high and places. One-byte samples
    // go through the loops entirely.
    const std::size_t first =
        Bytes == 1 ? 0 : IntegerExtremesKernel(BestMeasureKernel(), Bytes, samples, frames * count, count, low, high, fullHigh, fullLow, full.places) / count;
    const auto note = [&](std::int32_t value, std::size_t frame, std::size_t channel) {
        low[channel] = value < low[channel] ? value : low[channel];
        high[channel] = value > high[channel] ? value : high[channel];
        if (value >= fullHigh || value <= fullLow) [[unlikely]]
            full.places.push_back(static_cast<std::uint32_t>(frame * count + channel));
    };
    // A four-byte load of the block's last 24-bit sample would read past its end. With 4 stereo
    // frames (24 bytes) that sample starts at byte 21 and the load would touch byte 24, so the
    // last frame is kept out of the fast loop.
    const std::size_t fast = Bytes == 3 && frames > 0 ? frames - 1 : frames;
    for (std::size_t frame = first; frame < fast; ++frame) {
        const unsigned char* at = samples + frame * count * Bytes;
        for (std::size_t channel = 0; channel < count; ++channel) note(load(at + channel * Bytes), frame, channel);
    }
    // Taking the larger start keeps a last frame that the kernel already handled from being noted
    // twice.
    for (std::size_t frame = std::max(first, fast); frame < frames; ++frame)  // the last 24-bit frame, byte by byte
        for (std::size_t channel = 0; channel < count; ++channel)
            note(IntegerSampleAt<Bytes>(samples + (frame * count + channel) * Bytes) * scale, frame, channel);
    // Back to the samples' own scale; the division is exact, because scaled 24-bit values are
    // multiples of 256.
    for (std::size_t channel = 0; channel < count; ++channel) {
        lowest[channel] = low[channel] / scale;
        highest[channel] = high[channel] / scale;
    }
}

// Chooses the instance compiled for 1, 2 or 6 channels; other counts share the run-time one.
template <std::size_t Bytes>
void IntegerExtremesOf(const unsigned char* samples, std::size_t frames, std::size_t channels, std::int32_t* lowest,
                       std::int32_t* highest, const TFullScale& full) {
    switch (channels) {
    case 1: return IntegerExtremes<Bytes, 1>(samples, frames, channels, lowest, highest, full);
    case 2: return IntegerExtremes<Bytes, 2>(samples, frames, channels, lowest, highest, full);
    case 6: return IntegerExtremes<Bytes, 6>(samples, frames, channels, lowest, highest, full);
    default: return IntegerExtremes<Bytes, 0>(samples, frames, channels, lowest, highest, full);
    }
}

// The same for floats; samples that are not numbers or infinite are counted
// and left out.
template <typename TFloat>
void FloatExtremes(const unsigned char* samples, std::size_t frames, std::size_t channels, double* lowest, double* highest,
                   std::uint64_t* notFinite) {
    float low[MostChannels] = {}, high[MostChannels] = {};
    std::size_t first = 0;
    // Only 32-bit floats have a kernel; doubles start at frame 0 with extremes of zero. The
    // kernel's extremes seed lo and hi below, so both parts count.
    if constexpr (sizeof(TFloat) == 4) first = FloatExtremesKernel(BestMeasureKernel(), samples, frames * channels, channels, low, high, notFinite) / channels;
    for (std::size_t channel = 0; channel < channels; ++channel) {
        TFloat lo = low[channel], hi = high[channel];
        std::uint64_t bad = 0;
        for (std::size_t frame = first; frame < frames; ++frame) {
            TFloat value;
            std::memcpy(&value, samples + (frame * channels + channel) * sizeof(TFloat), sizeof(TFloat));
            // False for infinities, which exceed the largest finite value, and for NaN, which
            // fails any comparison.
            const bool finite = std::abs(value) <= std::numeric_limits<TFloat>::max();
            bad += finite ? 0 : 1;
            // Zero cannot move the extremes, since lo is never above 0 nor hi below it.
            value = finite ? value : 0;
            lo = value < lo ? value : lo;
            hi = value > hi ? value : hi;
        }
        lowest[channel] = lo;
        highest[channel] = hi;
        notFinite[channel] += bad;
    }
}

}  // namespace

// Works out the limits of integer samples, whose valid bits sit at the top of the container. For
// 20 valid bits in 24, step is 16, full scale 8388608, the highest value 524287 * 16 = 8388592 and
// the lowest -8388608. Clipping is thus judged by what the valid bits can reach. Float formats
// keep the members' initial values. channelNames needs one name per channel, in channel order, as
// Findings indexes it.
TChannelFaults::TChannelFaults(const TOutputFormat& format, std::vector<std::string> channelNames)
    : format_(format), names_(std::move(channelNames)), channels_(format.channels) {
    if (format.coding == TSampleCoding::Integer) {
        const int containerBits = 8 * format.sampleBytes;
        const int validBits = std::clamp<int>(format.validBits, 1, containerBits);
        const double step = std::ldexp(1.0, containerBits - validBits);  // the unused low bits
        fullScale_ = std::ldexp(1.0, containerBits - 1);
        step_ = step;
        highestValue_ = (std::ldexp(1.0, validBits - 1) - 1) * step;
        lowestValue_ = -fullScale_;
    }
    // Lists each pair once, lower channel first: 1 pair for stereo, 15 for six channels. Append
    // matches pairs by this order.
    for (std::size_t first = 0; first < channels_.size(); ++first)
        for (std::size_t second = first + 1; second < channels_.size(); ++second) pairs_.push_back({first, second});
}

// Takes one block through three steps: extremes by the fast passes, clip runs from the places at
// full scale, then the pairs still in question. `decode` serves only the float search and the
// pairs. The channel count must not exceed MostChannels, the size of the local arrays.
template <typename TDecode>
void TChannelFaults::Look(const unsigned char* samples, std::size_t frames, TDecode decode) {
    const std::size_t count = channels_.size(), bytes = format_.sampleBytes, frameBytes = count * bytes;
    double lowest[MostChannels], highest[MostChannels];
    const bool isFloat = format_.coding == TSampleCoding::Float;
    fullScalePlaces_.clear();
    if (isFloat) {
        std::uint64_t notFinite[MostChannels] = {};
        if (bytes == 8) FloatExtremes<double>(samples, frames, count, lowest, highest, notFinite);
        else FloatExtremes<float>(samples, frames, count, lowest, highest, notFinite);
        for (std::size_t channel = 0; channel < count; ++channel) channels_[channel].notFinite += notFinite[channel];
    } else {
        std::int32_t low[MostChannels], high[MostChannels];
        const TFullScale full{static_cast<std::int32_t>(highestValue_), static_cast<std::int32_t>(lowestValue_), fullScalePlaces_};
        switch (bytes) {
        case 1: IntegerExtremesOf<1>(samples, frames, count, low, high, full); break;
        case 2: IntegerExtremesOf<2>(samples, frames, count, low, high, full); break;
        case 3: IntegerExtremesOf<3>(samples, frames, count, low, high, full); break;
        default: IntegerExtremesOf<4>(samples, frames, count, low, high, full); break;
        }
        for (std::size_t channel = 0; channel < count; ++channel) lowest[channel] = low[channel], highest[channel] = high[channel];
    }
    const double clipHigh = isFloat ? 1.0 : highestValue_, clipLow = isFloat ? -1.0 : lowestValue_;
    bool touched = false;  // some channel reaches full scale in this block
    for (std::size_t channel = 0; channel < count; ++channel) {
        TChannel& state = channels_[channel];
        state.lowest = std::min(state.lowest, lowest[channel]);
        state.highest = std::max(state.highest, highest[channel]);
        touched = touched || highest[channel] >= clipHigh || lowest[channel] <= clipLow;
    }
    // Runs at full scale, from the places of the samples there (few, unless the
    // file clips): an integer file's were found with the extremes, a float
    // file's are looked for where it reaches full scale.
    if (isFloat && touched) {
        for (std::size_t at = 0; at < frames * count; ++at) {
            const double value = decode(samples + at * bytes);
            // An infinity would pass the limit test, but it is already counted as not finite and
            // must not also make a clip run.
            if (std::isfinite(value) && (value >= clipHigh || value <= clipLow)) fullScalePlaces_.push_back(static_cast<std::uint32_t>(at));
        }
    }
    {
        // Splits an index into channel and frame: in stereo, place 7 is channel 1, frame 3. Each
        // channel's places must rise, or its runs would break apart. Samples at the top and at the
        // bottom limit extend the same run.
        for (const std::uint32_t at : fullScalePlaces_) {
            TChannel& state = channels_[at % count];
            const std::int64_t frame = frames_ + static_cast<std::int64_t>(at / count);
            if (frame == state.lastFull + 1) {
                ++state.run;
            } else {
                state.run = 1;
                state.runStart = frame;
            }
            state.lastFull = frame;
            // Equality, not "at least", counts a long run once, at the moment it becomes long
            // enough. The position kept is where the run began, not where it reached that length.
            if (state.run == ClipRunSamples) {
                ++state.clipRuns;
                if (state.firstClip < 0) state.firstClip = state.runStart;
            }
        }
    }
    // Pairs stay alike only while every frame says so; most part at their first sound.
    std::erase_if(pairs_, [&](TPair& pair) {
        const unsigned char* first = samples + pair.first * bytes;
        const unsigned char* second = samples + pair.second * bytes;
        for (std::size_t frame = 0; frame < frames && (pair.same || pair.inverted); ++frame) {
            const double a = decode(first + frame * frameBytes), b = decode(second + frame * frameBytes);
            // Silence satisfies both tests, so a quiet opening settles nothing. NaN equals
            // nothing, itself included, and so ends both likenesses.
            pair.same = pair.same && a == b;
            // One step of slack, because the lowest integer has no positive counterpart: -32768 in
            // 16 bits can only be inverted to 32767, leaving a sum of -1.
            pair.inverted = pair.inverted && std::abs(a + b) <= step_;
        }
        return !pair.same && !pair.inverted;
    });
    // Moved on last, since the run positions above count from the block's first frame.
    frames_ += static_cast<std::int64_t>(frames);
}

// Chooses the decoder once per block rather than per sample. Bytes after the last whole frame are
// ignored, so blocks should be cut at frame borders.
void TChannelFaults::Add(const unsigned char* samples, std::size_t bytes) {
    const std::size_t frames = bytes / format_.FrameBytes();
    if (format_.coding == TSampleCoding::Float) {
        if (format_.sampleBytes == 8) return Look(samples, frames, Float64At);
        return Look(samples, frames, Float32At);
    }
    switch (format_.sampleBytes) {
    case 1: return Look(samples, frames, IntegerAt<1>);
    case 2: return Look(samples, frames, IntegerAt<2>);
    case 3: return Look(samples, frames, IntegerAt<3>);
    case 4: return Look(samples, frames, IntegerAt<4>);
    default: return;  // no coding the check can read
    }
}

// Prepares a part that begins at `frame` by replaying the samples just before it. A run that
// became long enough in them stays with the earlier part, while one that does so after `frame` is
// counted here with its true start. Unless the file starts there, `before` needs at least
// ClipRunSamples frames; with fewer, a long run could be counted by both parts.
void TChannelFaults::StartAt(std::int64_t frame, const unsigned char* before, std::size_t bytes) {
    // The frames before only set the runs going: what else they hold is the
    // part before's to count (their extremes and likeness change nothing).
    const std::vector<TChannel> counted = channels_;
    // Steps back so that Add ends exactly at `frame`: for frame 1000 and 4 frames before, counting
    // starts at 996.
    frames_ = frame - static_cast<std::int64_t>(bytes / format_.FrameBytes());
    Add(before, bytes);
    for (std::size_t channel = 0; channel < channels_.size(); ++channel) {
        channels_[channel].clipRuns = counted[channel].clipRuns;
        channels_[channel].firstClip = counted[channel].firstClip;
        channels_[channel].notFinite = counted[channel].notFinite;
    }
}

// Joins the results of the part that directly follows this one. Clip runs can simply be added,
// because StartAt has already settled which part counts a run across the border.
void TChannelFaults::Append(const TChannelFaults& later) {
    for (std::size_t channel = 0; channel < channels_.size(); ++channel) {
        TChannel& state = channels_[channel];
        const TChannel& next = later.channels_[channel];
        state.lowest = std::min(state.lowest, next.lowest);
        state.highest = std::max(state.highest, next.highest);
        state.clipRuns += next.clipRuns;
        if (state.firstClip < 0) state.firstClip = next.firstClip;
        state.notFinite += next.notFinite;
        // The later part's open run replaces this one, so further samples or parts continue from
        // the joined end.
        state.run = next.run, state.runStart = next.runStart, state.lastFull = next.lastFull;
    }
    std::erase_if(pairs_, [&](TPair& pair) {
        const auto found = std::find_if(later.pairs_.begin(), later.pairs_.end(),
                                        [&](const TPair& other) { return other.first == pair.first && other.second == pair.second; });
        // A pair absent from the later part was disproved there. One alike here but only inverted
        // there loses both flags and goes too.
        if (found == later.pairs_.end()) return true;
        pair.same = pair.same && found->same;
        pair.inverted = pair.inverted && found->inverted;
        return !pair.same && !pair.inverted;
    });
    // Assigned, not added: after StartAt the later part already counts frames from the file's
    // start.
    frames_ = later.frames_;
}

std::vector<std::string> TChannelFaults::Findings() const {
    std::vector<std::string> findings;
    // Without frames there is nothing to judge, and no channel should be called silent.
    if (frames_ == 0) return findings;
    std::vector<bool> silent(channels_.size());
    for (std::size_t channel = 0; channel < channels_.size(); ++channel) {
        const TChannel& state = channels_[channel];
        const std::string& name = names_[channel];
        // The larger excursion either way, as a share of full scale: a 16-bit peak of 16384 gives
        // 0.5, about -6 dBFS.
        const double peak = std::max(-state.lowest, state.highest) / fullScale_;
        silent[channel] = peak == 0;
        if (state.notFinite > 0) findings.push_back(messages::NotFiniteSamples(name, state.notFinite));
        // Silence is tested first, as the logarithm of 0 is minus infinity and would count as
        // merely quiet.
        if (silent[channel]) findings.push_back(messages::SilentChannel(name));
        else if (20 * std::log10(peak) <= QuietChannelDbfs) findings.push_back(messages::QuietChannel(name, 20 * std::log10(peak), QuietChannelDbfs));
        if (state.clipRuns > 0)
            findings.push_back(messages::ClippedChannel(name, state.clipRuns, ClipRunSamples, state.firstClip, format_.sampleRate));
    }
    for (const TPair& pair : pairs_) {
        if (silent[pair.first] || silent[pair.second]) continue;  // already said, and alike only in saying nothing
        // Pairs that lost both flags were erased, so one that is not the same is inverted.
        if (pair.same) findings.push_back(messages::SameChannels(names_[pair.first], names_[pair.second]));
        else findings.push_back(messages::InvertedChannels(names_[pair.first], names_[pair.second]));
    }
    return findings;
}

// Appends to the findings already in `written`, keeping those that are there.
void TChannelFaults::Finish(const TFillSlot&, TWritten& written) {
    auto findings = Findings();
    written.findings.insert(written.findings.end(), findings.begin(), findings.end());
}

}  // namespace twinlace
