// The loudness meter against EBU Tech 3341 and 3342's own cases, and against
// libebur128 as the reference on tones and programme at the common rates.
#include "LoudnessMeter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace twinlace {
namespace {

// Planar channels of one signal.
using TSignal = std::vector<std::vector<float>>;

double Amplitude(double dbfs) {
    return std::pow(10.0, dbfs / 20);
}

// A sine of `hz` at `dbfs` on every channel, for `seconds`, appended.
void Tone(TSignal& signal, std::uint32_t rate, double hz, double dbfs, double seconds, double phase = 0) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    for (auto& channel : signal)
        for (std::size_t i = 0; i < frames; ++i)
            channel.push_back(static_cast<float>(Amplitude(dbfs) * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate + phase)));
}

// Something like music: noise through a slow resonance, a melody of tones,
// the level moving phrase by phrase, each channel its own mix of them.
TSignal Programme(std::size_t channels, std::uint32_t rate, double seconds) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.1);
    const auto frames = static_cast<std::size_t>(seconds * rate);
    TSignal signal(channels, std::vector<float>(frames));
    for (std::size_t channel = 0; channel < channels; ++channel) {
        double low = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            low += 0.05 * (noise(random) - low);
            const double note = 220 * std::pow(2.0, static_cast<double>((i / (rate / 4) * 5 + channel) % 12) / 12);
            const double level = 0.2 + 0.7 * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * t / (7 + static_cast<double>(channel))));
            signal[channel][i] = static_cast<float>(level * (0.5 * std::sin(2 * std::numbers::pi * note * t) + 2 * low + 0.3 * noise(random)));
        }
    }
    return signal;
}

// Given to the meter in uneven pieces, as a writer's blocks would come;
// from frame `split` on (if any) to a second meter primed by the second
// before it, as a file checked in two parts is, and taken into the first.
TLoudness Measure(const TSignal& signal, std::uint32_t rate, const std::vector<double>& weights,
                  TMeasureKernel kernel = BestMeasureKernel(), std::size_t split = 0) {
    const std::size_t frames = signal.front().size();
    std::vector<const float*> at(signal.size());
    const auto from = [&](std::size_t frame) {
        for (std::size_t channel = 0; channel < signal.size(); ++channel) at[channel] = signal[channel].data() + frame;
        return at.data();
    };
    const auto measure = [&](TLoudnessMeter& meter, std::size_t first, std::size_t end) {
        for (std::size_t done = first, piece = 1; done < end; ++piece) {
            const std::size_t some = std::min(end - done, piece * 7919 % 30000 + 1);
            meter.Add(from(done), some);
            done += some;
        }
    };
    TLoudnessMeter meter(rate, weights, kernel);
    measure(meter, 0, split == 0 ? frames : split);
    if (split != 0) {
        TLoudnessMeter later(rate, weights, kernel);
        const std::size_t primed = std::min<std::size_t>(split, rate);
        later.Prime(from(split - primed), primed);
        measure(later, split, frames);
        meter.Append(later);
    }
    return meter.Result();
}

TLoudness Reference(const TSignal& signal, std::uint32_t rate) {
    const auto channels = static_cast<unsigned>(signal.size());
    ebur128_state* state = ebur128_init(channels, rate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_S);
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < signal.front().size(); ++i)
        for (const auto& channel : signal) interleaved.push_back(channel[i]);
    ebur128_add_frames_float(state, interleaved.data(), signal.front().size());
    TLoudness loudness;
    ebur128_loudness_global(state, &loudness.integrated);
    ebur128_loudness_range(state, &loudness.range);
    double peak = 0;
    for (unsigned channel = 0; channel < channels; ++channel) {
        double channelPeak = 0;
        ebur128_true_peak(state, channel, &channelPeak);
        peak = std::max(peak, channelPeak);
    }
    loudness.truePeak = 20 * std::log10(peak);
    ebur128_destroy(&state);
    return loudness;
}

const std::vector<double> Stereo{1, 1};
const std::vector<double> FivePointOne{1, 1, 1, 0, 1.41, 1.41};

// EBU Tech 3341's and 3342's cases with their expected values (3341 allows
// ±0.1 LU, 3342 ±1 LU; true peak +0.2/-0.4 dB), at 48 kHz in stereo.
TEST(Loudness, TheEbuTestCases) {
    constexpr std::uint32_t rate = 48000;
    struct TCase {
        const char* name;
        std::vector<std::pair<double, double>> steps;  // dBFS, seconds of a 1 kHz tone
        double integrated, range;
    };
    const TCase cases[] = {
        {"3341-1: -23 dBFS", {{-23, 20}}, -23, 0},
        {"3341-2: -33 dBFS", {{-33, 20}}, -33, 0},
        {"3341-3: -36, -23, -36", {{-36, 10}, {-23, 60}, {-36, 10}}, -23, NAN},
        {"3341-4: -72, -36, -23, -36, -72", {{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}}, -23, NAN},
        {"3342-1: -20, -30", {{-20, 20}, {-30, 20}}, NAN, 10},
        {"3342-2: -20, -15", {{-20, 20}, {-15, 20}}, NAN, 5},
        {"3342-3: -40, -20", {{-40, 20}, {-20, 20}}, NAN, 20},
        {"3342-4: -50, -35, -20, -35, -50", {{-50, 20}, {-35, 20}, {-20, 20}, {-35, 20}, {-50, 20}}, NAN, 15},
    };
    for (const TCase& test : cases) {
        TSignal signal(2);
        for (const auto& [dbfs, seconds] : test.steps) Tone(signal, rate, 1000, dbfs, seconds);
        const TLoudness measured = Measure(signal, rate, Stereo);
        if (!std::isnan(test.integrated)) {
            EXPECT_NEAR(measured.integrated, test.integrated, 0.1) << test.name;
        }
        if (!std::isnan(test.range)) {
            EXPECT_NEAR(measured.range, test.range, 1) << test.name;
        }
    }
    // 3341's true-peak cases: a quarter of the rate, its samples off its peaks.
    for (const auto& [dbfs, phase, expected] : {std::tuple{-6.0, 45.0, -6.0}, std::tuple{-6.0, 60.0, -6.0}}) {
        TSignal signal(2);
        Tone(signal, rate, rate / 4.0, dbfs, 5, phase * std::numbers::pi / 180);
        const double truePeak = Measure(signal, rate, Stereo).truePeak;
        EXPECT_GE(truePeak, expected - 0.4) << phase;
        EXPECT_LE(truePeak, expected + 0.2) << phase;
    }
    // Silence has no loudness; a file shorter than a block none either.
    TSignal silence(2, std::vector<float>(rate * 5, 0.0f));
    const TLoudness quiet = Measure(silence, rate, Stereo);
    EXPECT_EQ(quiet.integrated, TLoudness::None);
    EXPECT_EQ(quiet.truePeak, TLoudness::None);
    EXPECT_EQ(quiet.range, 0);
}

// The same figures as libebur128 within 0.1 LU and 0.1 dB: tones and
// programme, mono, stereo and 5.1, at 44.1, 48 and 96 kHz.
TEST(Loudness, AgreesWithTheReference) {
    for (const std::uint32_t rate : {44100u, 48000u, 96000u}) {
        for (const auto* weights : {&Stereo, &FivePointOne}) {
            for (const bool programme : {false, true}) {
                TSignal signal;
                if (programme) {
                    signal = Programme(weights->size(), rate, 24);
                } else {
                    signal.assign(weights->size(), {});
                    Tone(signal, rate, 997, -18, 12);
                    Tone(signal, rate, 3000, -30, 12, 1);
                }
                const TLoudness measured = Measure(signal, rate, *weights);
                const TLoudness reference = Reference(signal, rate);
                const std::string what = std::to_string(rate) + " Hz, " + std::to_string(weights->size()) + " channels, " +
                                         (programme ? "programme" : "tones");
                EXPECT_NEAR(measured.integrated, reference.integrated, 0.1) << what;
                EXPECT_NEAR(measured.range, reference.range, 0.1) << what;
                EXPECT_NEAR(measured.truePeak, reference.truePeak, 0.1) << what;
            }
        }
        TSignal mono = Programme(1, rate, 20);
        EXPECT_NEAR(Measure(mono, rate, {1}).integrated, Reference(mono, rate).integrated, 0.1) << rate << " Hz mono";
    }
    // Every kernel this processor runs measures the same, and so does a
    // meter of two parts, whatever step of 100 ms the second begins at.
    const TSignal programme = Programme(6, 48000, 12);
    const TLoudness best = Measure(programme, 48000, FivePointOne);
    for (const TMeasureKernel kernel : SupportedMeasureKernels()) {
        for (const std::size_t split : {0u, 4800u, 48000u, 302400u}) {
            const TLoudness other = Measure(programme, 48000, FivePointOne, kernel, split);
            EXPECT_NEAR(other.integrated, best.integrated, 1e-6) << split;
            EXPECT_NEAR(other.range, best.range, 1e-6) << split;
            EXPECT_NEAR(other.truePeak, best.truePeak, 1e-4) << split;
            EXPECT_NEAR(other.momentaryMax, best.momentaryMax, 1e-6) << split;
            EXPECT_NEAR(other.shortTermMax, best.shortTermMax, 1e-6) << split;
        }
    }
}

}  // namespace
}  // namespace twinlace
