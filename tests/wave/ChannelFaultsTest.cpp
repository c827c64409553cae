// The channel check: each fault planted in a file's samples is found, in
// every coding, and none on clean programme; the processor's kernels give
// what the portable loops give.
#include "ChannelFaults.h"
#include "MeasureKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace twinlace {
namespace {

struct TCoding {
    const char* name;
    TSampleCoding coding;
    std::uint16_t sampleBytes;
};
// The float codings must stay at places 4 and 5, where the test of broken samples picks them by
// index.
const TCoding Codings[] = {{"8-bit", TSampleCoding::Integer, 1},  {"16-bit", TSampleCoding::Integer, 2},
                           {"24-bit", TSampleCoding::Integer, 3}, {"32-bit", TSampleCoding::Integer, 4},
                           {"32-bit float", TSampleCoding::Float, 4}, {"64-bit float", TSampleCoding::Float, 8}};

// Interleaved samples of full scale 1 in a coding: integers rounded and held
// within full scale, so 1.0 is the largest value and -1.0 the smallest.
std::string Encode(const std::vector<std::vector<double>>& channels, const TCoding& coding) {
    std::string bytes;
    for (std::size_t frame = 0; frame < channels.front().size(); ++frame) {
        for (const auto& channel : channels) {
            const double value = channel[frame];
            unsigned char at[8];
            if (coding.coding == TSampleCoding::Float && coding.sampleBytes == 4) {
                const auto single = static_cast<float>(value);
                std::memcpy(at, &single, 4);
            } else if (coding.coding == TSampleCoding::Float) {
                std::memcpy(at, &value, 8);
            } else {
                // Full scale is 2 to the power of bits minus one, 32768 for 16 bits. Because the
                // range ends at full - 1, 1.0 becomes 32767 after clamping, whereas -1.0 reaches
                // -32768.
                const double full = std::ldexp(1.0, 8 * coding.sampleBytes - 1);
                const auto whole = static_cast<std::int64_t>(std::clamp(std::round(value * full), -full, full - 1));
                // 8-bit WAV samples are unsigned with silence at 128, so -1.0 is stored as 0 and
                // 1.0 as 255; wider integers are signed. Going to an unsigned type keeps the two's
                // complement bits for the shifts below, which write the low byte first.
                const auto raw = static_cast<std::uint64_t>(coding.sampleBytes == 1 ? whole + 128 : whole);
                for (std::size_t b = 0; b < coding.sampleBytes; ++b) at[b] = static_cast<unsigned char>(raw >> (8 * b));
            }
            bytes.append(reinterpret_cast<const char*>(at), coding.sampleBytes);
        }
    }
    return bytes;
}

// Noise around -12 dBFS, each channel its own.
std::vector<std::vector<double>> Programme(std::size_t channels, std::size_t frames) {
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 0.25);
    std::vector<std::vector<double>> signal(channels, std::vector<double>(frames));
    // One generator runs on through the channels, which keeps them from being equal or inverted.
    // The clamp at 0.9 holds the noise clear of full scale in the coarsest coding as well: 0.9 in
    // 8 bits is 115 of 127.
    for (auto& channel : signal)
        for (auto& sample : channel) sample = std::clamp(noise(random), -0.9, 0.9);
    return signal;
}

// Given to the check in uneven pieces of whole frames; from frame `split`
// on (if any) to a second check started there, as a file checked in two
// parts is, and taken into the first.
std::vector<std::string> Findings(const std::vector<std::vector<double>>& signal, const TCoding& coding, std::size_t split = 0) {
    TOutputFormat format;
    format.coding = coding.coding;
    format.sampleBytes = coding.sampleBytes;
    format.bitsPerSample = format.validBits = static_cast<std::uint16_t>(8 * coding.sampleBytes);
    format.channels = static_cast<std::uint16_t>(signal.size());
    format.sampleRate = 48000;
    std::vector<std::string> names;
    for (std::size_t channel = 0; channel < signal.size(); ++channel) names.push_back("channel " + std::to_string(channel + 1));
    const std::string bytes = Encode(signal, coding);
    const auto* samples = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t frameBytes = format.FrameBytes();
    const auto check = [&](TChannelFaults& faults, std::size_t from, std::size_t to) {
        for (std::size_t at = from, piece = 1; at < to; ++piece) {
            // Pieces are 1 to 5000 frames long in a scattered order, beginning with 2920, 839 and
            // 3758, so state has to carry over from one Add to the next at uneven places. The
            // minimum keeps the last piece from running past the end of its part.
            const std::size_t some = std::min(to - at, (piece * 7919 % 5000 + 1) * frameBytes);
            faults.Add(samples + at, some);
            at += some;
        }
    };
    TChannelFaults faults(format, names);
    const std::size_t middle = split == 0 ? bytes.size() : split * frameBytes;
    check(faults, 0, middle);
    if (split != 0) {
        TChannelFaults later(format, names);
        // The second check is shown the samples just before its start, at most ClipRunSamples
        // frames and fewer when the file has not that many yet: a split at 1 leaves one. Without
        // them it could not know that its first sample continues a run at full scale.
        const std::size_t before = std::min<std::size_t>(split, ClipRunSamples) * frameBytes;
        later.StartAt(static_cast<std::int64_t>(split), samples + middle - before, before);
        check(later, middle, bytes.size());
        // The earlier part takes in the later one, and the findings are asked for after that,
        // since silence or equality of channels can be judged just over the whole file.
        faults.Append(later);
    }
    return faults.Findings();
}

// The planted signals go through Encode and the check in each coding, and the complete list of
// findings is compared, so a fault reported that was not planted fails as well as one that was
// missed.
TEST(ChannelFaults, EachPlantedFaultIsFoundInEveryCoding) {
    constexpr std::size_t frames = 20000;
    for (const TCoding& coding : Codings) {
        const auto clean = Programme(2, frames);
        EXPECT_EQ(Findings(clean, coding), std::vector<std::string>{}) << coding.name;
        EXPECT_EQ(Findings(Programme(6, frames), coding), std::vector<std::string>{}) << coding.name;

        struct TCase {
            const char* what;
            std::function<void(std::vector<std::vector<double>>&)> plant;
            std::vector<std::string> expected;
        };
        // The quiet channel peaks at 2^-11, and 20 log10 of that is -66.2 dB. Frame 4998 at 48000
        // Hz is 0.104 s. The inverted channel still matches after rounding to integers, because
        // rounding is symmetric about zero and the programme stays within 0.9, away from full
        // scale, where the negative side reaches one step further.
        const TCase cases[] = {
            {"silent", [](auto& s) { std::fill(s[1].begin(), s[1].end(), 0.0); }, {"channel 2 is digitally silent"}},
            {"quiet", [](auto& s) { for (std::size_t i = 0; i < s[0].size(); ++i) s[0][i] = i % 3 == 0 ? -0x1p-11 : 0x1p-12; },
             {"channel 1 never rises above -60.0 dBFS (its peak is -66.2 dBFS)"}},
            // Three samples at full scale make a clip, across the pieces the check is given; two do not.
            {"clipped", [](auto& s) {
                 for (std::size_t i = 0; i < 3; ++i) s[0][4998 + i] = 1.0;
                 // Six samples in a row are one run and not two of three, which is why two runs
                 // are expected in all.
                 for (std::size_t i = 0; i < 6; ++i) s[0][9000 + i] = -1.0;
                 s[1][100] = s[1][101] = 1.0;
             },
             {"channel 1 clips: 2 runs of 3 or more samples at full scale, the first at 0.104 s (frame 4998)"}},
            {"dual mono", [](auto& s) { s[1] = s[0]; }, {"channel 1 and channel 2 are identical (dual mono)"}},
            {"inverted", [](auto& s) { for (std::size_t i = 0; i < s[0].size(); ++i) s[1][i] = -s[0][i]; },
             {"channel 2 is channel 1 inverted (opposite polarity)"}},
        };
        for (const TCase& test : cases) {
            auto signal = Programme(2, frames);
            test.plant(signal);
            auto expected = test.expected;
            // A rounded 8-bit quiet channel is silence; its peak, where it is not, is 8 bits' step.
            if (std::string(test.what) == "quiet" && coding.sampleBytes == 1 && coding.coding == TSampleCoding::Integer)
                expected = {"channel 1 is digitally silent"};
            // The unsplit answer comes first; the loop then cuts the file at places around both
            // runs. A cut at 5000 leaves two samples of the first run in one part and one in the
            // other, neither a clip alone, yet the findings must be the same.
            EXPECT_EQ(Findings(signal, coding), expected) << coding.name << ", " << test.what;
            // Checked in two parts, split before, inside and after the clips' runs.
            for (const std::size_t split : {1u, 4998u, 4999u, 5000u, 5001u, 9002u, 9004u})
                EXPECT_EQ(Findings(signal, coding, split), expected) << coding.name << ", " << test.what << ", parts from " << split;
        }
        // Six channels: the kernels' rounds of lanes span frames.
        auto six = Programme(6, frames);
        std::fill(six[3].begin(), six[3].end(), 0.0);
        EXPECT_EQ(Findings(six, coding), std::vector<std::string>{"channel 4 is digitally silent"}) << coding.name;
    }
    auto broken = Programme(2, frames);
    broken[1][10] = std::numeric_limits<double>::quiet_NaN();
    broken[1][11] = std::numeric_limits<double>::infinity();
    // Only the float codings can hold these values; Encode's integer branch would have no whole
    // number to convert a NaN to.
    for (const TCoding& coding : {Codings[4], Codings[5]})
        EXPECT_EQ(Findings(broken, coding), std::vector<std::string>{"channel 2 holds 2 samples that are not a number or infinite"})
            << coding.name;
}

// What every kernel this processor runs gives, against the plain loops, on
// lengths around their rounds.
TEST(MeasureKernels, EveryKernelAgreesWithThePortableLoops) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<unsigned char> bytes(64 * 200 * 4);  // the most channels, frames and bytes below
    for (auto& b : bytes) b = static_cast<unsigned char>(byte(random));
    std::vector<float> floats(5000);
    std::normal_distribution<float> noise(0, 0.3f);
    for (auto& f : floats) f = noise(random);
    const float phases[] = {0.1f, -0.2f, 0.7f, 0.3f, -0.05f, 0.02f, 0.4f, 0.4f, 0.3f, 0.3f, -0.1f, 0.5f};  // up to three phases of four taps
    for (const TMeasureKernel kernel : SupportedMeasureKernels()) {
        for (const std::size_t sampleBytes : {2u, 3u, 4u})
            for (const std::size_t channels : {1u, 2u, 3u, 6u, 64u})
                for (const std::size_t frames : {0u, 1u, 7u, 61u, 200u}) {
                    // Full scale at a threshold that about one sample in eight passes, either way.
                    const std::int32_t edge = sampleBytes == 2 ? 28000 : 1 << 30 | 1 << 29 | 1 << 28;
                    std::vector<std::int32_t> low(channels, 0), high(channels, 0);
                    std::vector<std::uint32_t> places;
                    // The kernel may stop short and say how many samples it took, so the reference
                    // covers exactly that many. With no samples taken, both sides keep their start
                    // values.
                    const std::size_t done = IntegerExtremesKernel(kernel, sampleBytes, bytes.data(), frames * channels, channels,
                                                                   low.data(), high.data(), edge, -edge, places);
                    // Whole frames are required: a count ending inside a frame would make the
                    // caller's next sample count for the wrong channel.
                    ASSERT_EQ(done % channels, 0u);
                    std::vector<std::int32_t> plainLow(channels, 0), plainHigh(channels, 0);
                    std::vector<std::uint32_t> plainPlaces;
                    for (std::size_t i = 0; i < done; ++i) {
                        std::int32_t value = 0;
                        std::memcpy(&value, &bytes[i * sampleBytes], sampleBytes);
                        // 16-bit samples get their sign from the cast. 24-bit ones are moved up 8
                        // bits, which puts their sign bit at the top: 0x800000 becomes the
                        // smallest 32-bit value, and they share the threshold for 32 bits.
                        value = sampleBytes == 2 ? static_cast<std::int16_t>(value) : sampleBytes == 3 ? value << 8 : value;
                        plainLow[i % channels] = std::min(plainLow[i % channels], value);
                        plainHigh[i % channels] = std::max(plainHigh[i % channels], value);
                        if (value >= edge || value <= -edge) plainPlaces.push_back(static_cast<std::uint32_t>(i));
                    }
                    EXPECT_EQ(low, plainLow) << sampleBytes << " bytes, " << channels << " channels";
                    EXPECT_EQ(high, plainHigh) << sampleBytes << " bytes, " << channels << " channels";
                    EXPECT_EQ(places, plainPlaces) << sampleBytes << " bytes, " << channels << " channels";

                    if (channels > 2 || sampleBytes == 4) continue;
                    // Decoded samples lie from -1 to just below 1, so a -9 left in a place the
                    // kernel claims to have written cannot match.
                    std::vector<float> first(frames, -9), second(frames, -9);
                    float* out[] = {first.data(), second.data()};
                    const std::size_t decoded = DecodeFramesKernel(kernel, sampleBytes, channels, bytes.data(), frames, out);
                    for (std::size_t frame = 0; frame < decoded; ++frame)
                        for (std::size_t channel = 0; channel < channels; ++channel) {
                            std::int32_t value = 0;
                            std::memcpy(&value, &bytes[(frame * channels + channel) * sampleBytes], sampleBytes);
                            value = sampleBytes == 2 ? static_cast<std::int16_t>(value) : value << 8 >> 8;
                            // Equality is exact because a 24-bit integer fits a float's
                            // significand and the divisor, 32768 or 8388608, is a power of two.
                            ASSERT_EQ(out[channel][frame], static_cast<float>(value) / static_cast<float>(1 << (8 * sampleBytes - 1)));
                        }
                }
        std::vector<float> broken = floats;
        broken[17] = std::numeric_limits<float>::quiet_NaN(), broken[40] = -std::numeric_limits<float>::infinity();
        for (const std::size_t channels : {1u, 2u, 3u, 6u}) {
            std::vector<float> low(channels, 0), high(channels, 0), plainLow(channels, 0), plainHigh(channels, 0);
            std::vector<std::uint64_t> bad(channels, 0), plainBad(channels, 0);
            const std::size_t done = FloatExtremesKernel(kernel, reinterpret_cast<const unsigned char*>(broken.data()), 600 * channels,
                                                         channels, low.data(), high.data(), bad.data());
            ASSERT_EQ(done % channels, 0u);
            for (std::size_t i = 0; i < done; ++i) {
                if (!std::isfinite(broken[i])) {
                    ++plainBad[i % channels];
                    continue;
                }
                plainLow[i % channels] = std::min(plainLow[i % channels], broken[i]);
                plainHigh[i % channels] = std::max(plainHigh[i % channels], broken[i]);
            }
            EXPECT_EQ(low, plainLow) << channels;
            EXPECT_EQ(high, plainHigh) << channels;
            EXPECT_EQ(bad, plainBad) << channels;
        }
        // The largest count stays 10 short of the 5000 floats, so four taps starting at any place
        // below it still lie within them.
        for (const std::size_t count : {0u, 5u, 8u, 100u, 4990u}) {
            float most = 0;
            const std::size_t done = AbsolutePeakKernel(kernel, floats.data(), count, most);
            float plain = 0;
            for (std::size_t i = 0; i < done; ++i) plain = std::max(plain, std::abs(floats[i]));
            EXPECT_EQ(most, plain);
            for (const std::size_t phaseCount : {1u, 2u, 3u}) {
                float interpolated = 0, plainInterpolated = 0;
                const std::size_t outputs = InterpolatedPeakKernel(kernel, floats.data(), count, phases, phaseCount, 4, interpolated);
                // A kernel that took nothing would agree with the empty reference loop, so some
                // progress is demanded. Portable is let off, and so are short counts.
                if (kernel != TMeasureKernel::Portable && count >= 100) {
                    EXPECT_GT(outputs, 0u) << phaseCount << " phases";  // the vector kernel takes its rounds
                }
                for (std::size_t i = 0; i < outputs; ++i)
                    for (std::size_t phase = 0; phase < phaseCount; ++phase) {
                        float sum = 0;
                        // The output at i is the sum of four samples from i on, each weighted by a
                        // tap of the phase; phase 1 uses phases[4] to phases[7].
                        for (std::size_t tap = 0; tap < 4; ++tap) sum += phases[phase * 4 + tap] * floats[i + tap];
                        plainInterpolated = std::max(plainInterpolated, std::abs(sum));
                    }
                // A float sum depends on the order of adding, so a small difference is allowed
                // here, whereas the plain peak above is a maximum without rounding and must be
                // equal.
                EXPECT_NEAR(interpolated, plainInterpolated, 1e-6) << phaseCount << " phases, " << count;
            }
        }
    }
}

}  // namespace
}  // namespace twinlace
