/*
 * Measures and decodes blocks of samples with AVX2 where the build and the processor allow it. The
 * kernels for extremes, peaks and decoding do only as many whole vectors or rounds as fit and
 * return how much they did, 0 if nothing, so the caller must finish the block from there.
 * KWeightingKernel is the exception: it does the whole block, in portable code if need be.
 * Extremes, peaks and sums are folded into values the caller passes in, so one measurement can run
 * over many blocks. SupportedMeasureKernels says which kernels may be asked for on this machine.
 */
#include "MeasureKernels.h"

#include "KernelCeiling.h"

#include <algorithm>
#include <limits>
#include <numeric>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TWINLACE_X86_MEASURES
#include <immintrin.h>
#endif

namespace twinlace {
namespace {

#ifdef TWINLACE_X86_MEASURES

// Lets a single function use AVX2 and FMA while the code around it is built for the plain target.
// Such a function may run only where the processor has both, which is what FindKernels tests.
#define TWINLACE_AVX2 __attribute__((target("avx2,fma")))

// A vector of eight 32-bit lanes (or sixteen 16-bit ones) holds the samples
// at one place of a round of lcm(lanes, channels) samples, so each lane
// always holds one channel; a round is `places` vectors.

// Four 3-byte samples of each 128-bit half shifted into the top of their lanes.
TWINLACE_AVX2 __m256i ThreeByteLanes(const unsigned char* at, __m256i order) {
    // The byte shuffle below can't move bytes between the two 128-bit halves, so each half is
    // loaded with its own four samples, the second from byte 12. The two loads touch 28 bytes
    // though only 24 are used.
    const __m256i halves = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 12)), 1);
    // An index of -1 in `order` writes a zero byte, so the sample 0x123456 becomes the lane
    // 0x12345600: 256 times its value, with its sign in the lane's top bit.
    return _mm256_shuffle_epi8(halves, order);
}

// `order` matters for 3-byte samples only; the other sizes already fill their lanes.
template <std::size_t SampleBytes>
TWINLACE_AVX2 __m256i LanesAt(const unsigned char* at, __m256i order) {
    if constexpr (SampleBytes == 3) return ThreeByteLanes(at, order);
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// Appends the lanes of `full` that are set, as places from `first`.
template <std::size_t SampleBytes>
TWINLACE_AVX2 void AddFullScale(__m256i full, std::size_t first, std::vector<std::uint32_t>& places) {
    // The mask has one bit for each byte, so a lane that is set shows as 2 or 4 bits in a row;
    // 3-byte samples sit in 4-byte lanes by now.
    constexpr std::uint32_t laneBits = SampleBytes == 2 ? 2 : 4;
    // Clearing the lowest set bit each time takes the lanes in rising order. With 2-byte samples
    // and lane 3 set, bits 6 and 7 come up: 6 gives the place first + 3, and 7 is passed over.
    for (auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(full)); bits != 0; bits &= bits - 1) {
        const auto bit = static_cast<std::uint32_t>(__builtin_ctz(bits));
        if (bit % laneBits == 0) places.push_back(static_cast<std::uint32_t>(first + bit / laneBits));  // each lane once
    }
}

// `rounds` rounds of `Places` vectors, each place's extremes in registers
// of their own, so no place waits on another (nor on memory); samples at
// full scale, seldom met, leave the loop to be noted.
template <std::size_t SampleBytes, std::size_t Places>
TWINLACE_AVX2 void ExtremesOfRounds(const unsigned char* samples, std::size_t rounds, __m256i* low, __m256i* high,
                                    std::int32_t fullHigh, std::int32_t fullLow, std::vector<std::uint32_t>& places) {
    constexpr std::size_t lanes = SampleBytes == 2 ? 16 : 8;
    constexpr std::size_t vectorBytes = lanes * SampleBytes;
    const __m256i order = _mm256_setr_epi8(-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11,  //
                                           -1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
    // Only a greater-than comparison is at hand, so each limit is moved by one to take in the
    // limit itself: with 32767 as the limit, values above 32766 count. The limits are compared
    // with whole lanes, so for 3-byte samples they must be on the shifted scale, 0x7FFFFF00 for
    // the largest sample.
    const __m256i below = SampleBytes == 2 ? _mm256_set1_epi16(static_cast<short>(fullHigh - 1)) : _mm256_set1_epi32(fullHigh - 1);
    const __m256i above = SampleBytes == 2 ? _mm256_set1_epi16(static_cast<short>(fullLow + 1)) : _mm256_set1_epi32(fullLow + 1);
    __m256i l[Places], h[Places];
    // Starting from 0 means the low is never above 0 and the high never below it, even when all
    // the samples lie on one side or no round is run.
    for (std::size_t place = 0; place < Places; ++place) l[place] = h[place] = _mm256_setzero_si256();
    for (std::size_t round = 0; round < rounds; ++round, samples += Places * vectorBytes) {
        for (std::size_t place = 0; place < Places; ++place) {
            const __m256i value = LanesAt<SampleBytes>(samples + place * vectorBytes, order);
            __m256i full;
            if constexpr (SampleBytes == 2) {
                l[place] = _mm256_min_epi16(l[place], value);
                h[place] = _mm256_max_epi16(h[place], value);
                full = _mm256_or_si256(_mm256_cmpgt_epi16(value, below), _mm256_cmpgt_epi16(above, value));
            } else {
                l[place] = _mm256_min_epi32(l[place], value);
                h[place] = _mm256_max_epi32(h[place], value);
                full = _mm256_or_si256(_mm256_cmpgt_epi32(value, below), _mm256_cmpgt_epi32(above, value));
            }
            // Rounds, places and lanes all rise, so the noted places are in rising order. They
            // count samples, not frames, from the start of the block: with 8 lanes and 2 places,
            // round 2 and place 1 begin at sample 40.
            if (!_mm256_testz_si256(full, full)) [[unlikely]]
                AddFullScale<SampleBytes>(full, (round * Places + place) * lanes, places);
        }
    }
    for (std::size_t place = 0; place < Places; ++place) low[place] = l[place], high[place] = h[place];
}

template <std::size_t SampleBytes>
TWINLACE_AVX2 std::size_t IntegerExtremesAvx2(const unsigned char* samples, std::size_t count, std::size_t channels,
                                              std::int32_t* lowest, std::int32_t* highest, std::int32_t fullHigh,
                                              std::int32_t fullLow, std::vector<std::uint32_t>& fullScale) {
    constexpr std::size_t lanes = SampleBytes == 2 ? 16 : 8;
    // Six channels in 8 lanes repeat after 24 samples, so a round is 3 vectors. Nine channels
    // would need 9 and are turned away below, while ten need only 5. `channels` must be at least
    // 1, as it is a divisor further on.
    std::size_t places = std::lcm(lanes, channels) / lanes;
    if (places == 1) places = 2;  // two chains side by side, each still whole frames
    if (places > 8) return 0;     // more channels than a fixed set of registers holds: the portable loop
    constexpr std::size_t vectorBytes = lanes * SampleBytes;
    // A 3-byte vector reads 4 bytes past its 24.
    constexpr std::size_t overread = SampleBytes == 3 ? 4 : 0;
    const std::size_t roundBytes = places * vectorBytes;
    const std::size_t bytes = count * SampleBytes;
    // The extra bytes are held back so that the last load stays inside the block. For 34 stereo
    // 3-byte samples, 102 bytes, (102 - 4) / 48 gives 2 rounds, and the last load ends at byte
    // 100. The test before it keeps the unsigned subtraction from wrapping on a tiny block.
    const std::size_t rounds = bytes >= overread ? (bytes - overread) / roundBytes : 0;
    __m256i low[8], high[8];
    // The count of places becomes a template argument, so that the inner loops have a fixed
    // length. The default can only mean 8, since 1 was raised to 2 and more than 8 has returned.
    switch (places) {
    case 2: ExtremesOfRounds<SampleBytes, 2>(samples, rounds, low, high, fullHigh, fullLow, fullScale); break;
    case 3: ExtremesOfRounds<SampleBytes, 3>(samples, rounds, low, high, fullHigh, fullLow, fullScale); break;
    case 4: ExtremesOfRounds<SampleBytes, 4>(samples, rounds, low, high, fullHigh, fullLow, fullScale); break;
    case 5: ExtremesOfRounds<SampleBytes, 5>(samples, rounds, low, high, fullHigh, fullLow, fullScale); break;
    case 6: ExtremesOfRounds<SampleBytes, 6>(samples, rounds, low, high, fullHigh, fullLow, fullScale); break;
    case 7: ExtremesOfRounds<SampleBytes, 7>(samples, rounds, low, high, fullHigh, fullLow, fullScale); break;
    default: ExtremesOfRounds<SampleBytes, 8>(samples, rounds, low, high, fullHigh, fullLow, fullScale); break;
    }
    for (std::size_t place = 0; place < places; ++place) {
        // Only the pair of arrays that fits the sample size is filled, and the choice by
        // SampleBytes below reads that pair alone.
        alignas(32) std::int32_t lowLanes[8], highLanes[8];
        alignas(32) std::int16_t lowShort[16], highShort[16];
        if constexpr (SampleBytes == 2) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(lowShort), low[place]);
            _mm256_store_si256(reinterpret_cast<__m256i*>(highShort), high[place]);
        } else {
            _mm256_store_si256(reinterpret_cast<__m256i*>(lowLanes), low[place]);
            _mm256_store_si256(reinterpret_cast<__m256i*>(highLanes), high[place]);
        }
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            // A round is a whole number of frames, so this holds for each round alike. With 6
            // channels and 8 lanes, lane 0 of place 1 is sample 8 of the round and belongs to
            // channel 2.
            const std::size_t channel = (place * lanes + lane) % channels;
            const std::int32_t l = SampleBytes == 2 ? lowShort[lane] : lowLanes[lane];
            const std::int32_t h = SampleBytes == 2 ? highShort[lane] : highLanes[lane];
            lowest[channel] = std::min(lowest[channel], l);
            highest[channel] = std::max(highest[channel], h);
        }
    }
    // Samples done, always whole frames, so the caller's own loop takes up again at channel 0.
    return rounds * places * lanes;
}

template <std::size_t Places>
TWINLACE_AVX2 void FloatExtremesOfRounds(const float* samples, std::size_t rounds, __m256* low, __m256* high, __m256i* bad) {
    // The comparison with the largest finite float is "not less or equal, or unordered". It is
    // true for infinity and for NaN, which a plain greater-than would let through.
    const __m256 largest = _mm256_set1_ps(std::numeric_limits<float>::max());
    const __m256 sign = _mm256_set1_ps(-0.0f);
    __m256 l[Places], h[Places];
    __m256i b[Places];
    for (std::size_t place = 0; place < Places; ++place) l[place] = h[place] = _mm256_setzero_ps(), b[place] = _mm256_setzero_si256();
    for (std::size_t round = 0; round < rounds; ++round, samples += Places * 8) {
        for (std::size_t place = 0; place < Places; ++place) {
            const __m256 value = _mm256_loadu_ps(samples + place * 8);
            // Not a number or infinite: counted (a lane of -1 subtracted), and read as 0.
            const __m256 notFinite = _mm256_cmp_ps(_mm256_andnot_ps(sign, value), largest, _CMP_NLE_UQ);
            // This must come before the minimum and maximum: those instructions return their
            // second operand when either is NaN, so a NaN would replace the extreme so far and the
            // next sample would then replace the NaN.
            const __m256 finite = _mm256_andnot_ps(notFinite, value);
            b[place] = _mm256_sub_epi32(b[place], _mm256_castps_si256(notFinite));
            l[place] = _mm256_min_ps(l[place], finite);
            h[place] = _mm256_max_ps(h[place], finite);
        }
    }
    for (std::size_t place = 0; place < Places; ++place) low[place] = l[place], high[place] = h[place], bad[place] = b[place];
}

TWINLACE_AVX2 std::size_t FloatExtremesAvx2(const unsigned char* bytes, std::size_t count, std::size_t channels, float* lowest,
                                            float* highest, std::uint64_t* notFinite) {
    std::size_t places = std::lcm(std::size_t{8}, channels) / 8;
    if (places == 1) places = 2;
    if (places > 8) return 0;
    const auto* samples = reinterpret_cast<const float*>(bytes);
    // Float loads read nothing past their vector, so no bytes are held back: 100 stereo samples
    // make 6 rounds of 16, and the last 4 are left to the caller.
    const std::size_t rounds = count / (places * 8);
    __m256 low[8], high[8];
    __m256i bad[8];
    switch (places) {
    case 2: FloatExtremesOfRounds<2>(samples, rounds, low, high, bad); break;
    case 3: FloatExtremesOfRounds<3>(samples, rounds, low, high, bad); break;
    case 4: FloatExtremesOfRounds<4>(samples, rounds, low, high, bad); break;
    case 5: FloatExtremesOfRounds<5>(samples, rounds, low, high, bad); break;
    case 6: FloatExtremesOfRounds<6>(samples, rounds, low, high, bad); break;
    case 7: FloatExtremesOfRounds<7>(samples, rounds, low, high, bad); break;
    default: FloatExtremesOfRounds<8>(samples, rounds, low, high, bad); break;
    }
    for (std::size_t place = 0; place < places; ++place) {
        alignas(32) float lowLanes[8], highLanes[8];
        alignas(32) std::int32_t badLanes[8];
        _mm256_store_ps(lowLanes, low[place]);
        _mm256_store_ps(highLanes, high[place]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(badLanes), bad[place]);
        for (std::size_t lane = 0; lane < 8; ++lane) {
            const std::size_t channel = (place * 8 + lane) % channels;
            lowest[channel] = std::min(lowest[channel], lowLanes[lane]);
            highest[channel] = std::max(highest[channel], highLanes[lane]);
            // The lane's count is read as unsigned before it is widened, so one past 2^31 is not
            // taken as negative.
            notFinite[channel] += static_cast<std::uint32_t>(badLanes[lane]);
        }
    }
    return rounds * places * 8;
}

// Sixteen outputs of each phase a round, so each tap fetched serves two vectors.
template <std::size_t Phases>
TWINLACE_AVX2 std::size_t InterpolatedPeakOfPhases(const float* x, std::size_t outputs, const float* phases, std::size_t taps,
                                                   float& most) {
    const __m256 sign = _mm256_set1_ps(-0.0f);
    __m256 highest = _mm256_setzero_ps();
    std::size_t done = 0;
    // Output n of a phase is the sum over the taps of weight[tap] * x[n + tap], the weights of
    // each phase lying together in `phases`. So `x` must hold outputs + taps - 1 samples, of which
    // the last round may read the very last.
    for (; done + 16 <= outputs; done += 16) {
        __m256 first[Phases], second[Phases];
        for (std::size_t phase = 0; phase < Phases; ++phase) first[phase] = second[phase] = _mm256_setzero_ps();
        for (std::size_t tap = 0; tap < taps; ++tap) {
            // `early` feeds outputs 0 to 7 of the round and `late` feeds 8 to 15, each one sample
            // further on with each tap.
            const __m256 early = _mm256_loadu_ps(x + done + tap), late = _mm256_loadu_ps(x + done + 8 + tap);
            for (std::size_t phase = 0; phase < Phases; ++phase) {
                const __m256 weight = _mm256_broadcast_ss(phases + phase * taps + tap);
                first[phase] = _mm256_fmadd_ps(weight, early, first[phase]);
                second[phase] = _mm256_fmadd_ps(weight, late, second[phase]);
            }
        }
        // Clearing the sign bit gives the magnitude, so troughs count as much as peaks.
        for (std::size_t phase = 0; phase < Phases; ++phase)
            highest = _mm256_max_ps(highest, _mm256_max_ps(_mm256_andnot_ps(sign, first[phase]), _mm256_andnot_ps(sign, second[phase])));
    }
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, highest);
    most = std::max(most, *std::max_element(lanes, lanes + 8));
    return done;
}

TWINLACE_AVX2 std::size_t InterpolatedPeakAvx2(const float* x, std::size_t outputs, const float* phases, std::size_t phaseCount,
                                               std::size_t taps, float& most) {
    // The phase count has to be a constant for the arrays of sums. For more than three the 0
    // returned leaves all the outputs to the caller.
    switch (phaseCount) {
    case 1: return InterpolatedPeakOfPhases<1>(x, outputs, phases, taps, most);
    case 2: return InterpolatedPeakOfPhases<2>(x, outputs, phases, taps, most);
    case 3: return InterpolatedPeakOfPhases<3>(x, outputs, phases, taps, most);
    default: return 0;
    }
}

TWINLACE_AVX2 std::size_t AbsolutePeakAvx2(const float* x, std::size_t count, float& most) {
    const __m256 sign = _mm256_set1_ps(-0.0f);
    __m256 highest = _mm256_setzero_ps();
    std::size_t done = 0;
    // Up to 7 samples at the end stay undone and are not in `most`.
    for (; done + 8 <= count; done += 8) highest = _mm256_max_ps(highest, _mm256_andnot_ps(sign, _mm256_loadu_ps(x + done)));
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, highest);
    most = std::max(most, *std::max_element(lanes, lanes + 8));
    return done;
}

// Eight samples as 32-bit integers in their lanes' top bits, then as floats.
template <std::size_t SampleBytes>
TWINLACE_AVX2 __m256 EightSamples(const unsigned char* at) {
    if constexpr (SampleBytes == 3) {
        const __m256i order = _mm256_setr_epi8(-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11,  //
                                               -1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
        // The shifted lane is divided by 2^31, so the sample 0x400000 becomes 0.5. The conversion
        // is exact, since the lane's low byte is zero and a float holds 24 significant bits.
        return _mm256_mul_ps(_mm256_cvtepi32_ps(ThreeByteLanes(at, order)), _mm256_set1_ps(1.0f / 2147483648.0f));
    } else {
        // Here the samples are widened with their sign and not shifted up, hence the smaller
        // divisor: -16384 becomes -0.5.
        const __m256i wide = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
        return _mm256_mul_ps(_mm256_cvtepi32_ps(wide), _mm256_set1_ps(1.0f / 32768.0f));
    }
}

template <std::size_t SampleBytes>
TWINLACE_AVX2 std::size_t DecodeFramesAvx2(std::size_t channels, const unsigned char* samples, std::size_t frames, float* const* out) {
    constexpr std::size_t overread = SampleBytes == 3 ? 4 : 0;  // bytes past a vector's 8 samples that it reads
    // `channels` must be 1 or 2, because whatever is not 1 takes the stereo branch below.
    // DecodeFramesKernel lets no higher count through.
    const std::size_t perVector = 8 / channels;                 // frames
    const std::size_t bytes = frames * channels * SampleBytes;
    std::size_t done = 0;
    if (channels == 1) {
        // For 16 mono frames of 3 bytes the first vector needs 28 of the 48 bytes. A second would
        // need 52, so 8 frames are done and 8 left.
        for (; (done + 8) * SampleBytes + overread <= bytes; done += 8) _mm256_storeu_ps(out[0] + done, EightSamples<SampleBytes>(samples + done * SampleBytes));
    } else {
        // Brings the even lanes, the first channel, into the lower half and the odd lanes, the
        // second, into the upper, so that each half can be stored whole.
        const __m256i apart = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        for (; (done + perVector) * 2 * SampleBytes + overread <= bytes; done += perVector) {
            const __m256 both = _mm256_permutevar8x32_ps(EightSamples<SampleBytes>(samples + done * 2 * SampleBytes), apart);
            _mm_storeu_ps(out[0] + done, _mm256_castps256_ps128(both));
            _mm_storeu_ps(out[1] + done, _mm256_extractf128_ps(both, 1));
        }
    }
    return done;
}

#endif

// The fused form rounds once and the plain one twice, so the kernels may differ in the last bits
// of a result. Forced inlining lets the fused form take on the AVX2 caller's target and become a
// single instruction.
template <bool Fused>
inline __attribute__((always_inline)) double MultiplyAdd(double a, double b, double c) {
    if constexpr (Fused) return __builtin_fma(a, b, c);
    else return a * b + c;
}

// One sample through both filters (transposed direct form II).
template <bool Fused>
inline __attribute__((always_inline)) double KStep(const TKFilters& k, TKState& state, double in) {
    constexpr auto madd = MultiplyAdd<Fused>;
    const double shelved = madd(k.shelf.b0, in, state.s1);
    // The order of these lines matters: s1 is made from the old s2, so s2 may be overwritten only
    // afterwards, and the same goes for t1 and t2. The feedback coefficients are negated because
    // their share is subtracted.
    state.s1 = madd(-k.shelf.a1, shelved, madd(k.shelf.b1, in, state.s2));
    state.s2 = madd(-k.shelf.a2, shelved, k.shelf.b2 * in);
    const double weighted = madd(k.highPass.b0, shelved, state.t1);
    state.t1 = madd(-k.highPass.a1, weighted, madd(k.highPass.b1, shelved, state.t2));
    state.t2 = madd(-k.highPass.a2, weighted, k.highPass.b2 * shelved);
    return weighted;
}

// Channels side by side (their chains apart, so the processor runs them at
// once), four at most, each sample through both filters.
template <std::size_t Channels, bool Fused>
inline __attribute__((always_inline)) void WeighChannels(const TKFilters& k, TKState* states, const float* const* x,
                                                          std::size_t count, double* squares) {
    // The loop works on local copies, and the states and sums are written back once at the end.
    // The sums are added to `squares`, which the caller must clear when a new stretch begins.
    TKState state[Channels];
    double sums[Channels] = {};
    for (std::size_t c = 0; c < Channels; ++c) state[c] = states[c];
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t c = 0; c < Channels; ++c) {
            const double weighted = KStep<Fused>(k, state[c], x[c][i]);
            sums[c] = MultiplyAdd<Fused>(weighted, weighted, sums[c]);
        }
    }
    for (std::size_t c = 0; c < Channels; ++c) {
        states[c] = state[c];
        squares[c] += sums[c];
    }
}

template <bool Fused>
inline __attribute__((always_inline)) void Weigh(const TKFilters& k, TKState* states, const float* const* x, std::size_t channels,
                                                 std::size_t count, double* squares) {
    // Seven channels go as 4, 2 and 1. States, samples and sums all move on by the same offset, so
    // the three arrays must list the channels in the same order.
    std::size_t c = 0;
    for (; c + 4 <= channels; c += 4) WeighChannels<4, Fused>(k, states + c, x + c, count, squares + c);
    for (; c + 2 <= channels; c += 2) WeighChannels<2, Fused>(k, states + c, x + c, count, squares + c);
    for (; c < channels; ++c) WeighChannels<1, Fused>(k, states + c, x + c, count, squares + c);
}

#ifdef TWINLACE_X86_MEASURES
// `blocks` steps of eight samples of one or two channels. Only the state's
// four multiply-adds of a step wait on the step before; the samples' share
// is worked out beside them.
template <std::size_t Channels>
TWINLACE_AVX2 void WeighBlocksAvx2(const TKWeighting& w, TKState* states, const float* const* x, std::size_t blocks,
                                   double* squares) {
    __m256d state[Channels], sums[Channels];
    for (std::size_t c = 0; c < Channels; ++c) {
        // The order s1, s2, t1, t2 must be the one KWeightingOf uses for its tables, and the one
        // used to unpack the lanes at the end.
        state[c] = _mm256_setr_pd(states[c].s1, states[c].s2, states[c].t1, states[c].t2);
        sums[c] = _mm256_setzero_pd();
    }
    for (std::size_t block = 0; block < blocks; ++block) {
        for (std::size_t c = 0; c < Channels; ++c) {
            const float* at = x[c] + block * 8;
            // The filters are linear, so the eight outputs and the state after them are sums of
            // table columns, each scaled by one sample or by one part of the old state. `low`
            // gathers outputs 0 to 3 and `high` outputs 4 to 7.
            __m256d low = _mm256_setzero_pd(), high = _mm256_setzero_pd();
            __m256d next[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
            for (std::size_t k = 0; k < 8; ++k) {
                const __m256d sample = _mm256_cvtps_pd(_mm_broadcast_ss(at + k));
                // A sample can't affect outputs before its own, so from the fifth sample on the
                // entries for the first four outputs are zero and the step is left out.
                if (k < 4) low = _mm256_fmadd_pd(sample, _mm256_loadu_pd(w.inToOut[k]), low);
                high = _mm256_fmadd_pd(sample, _mm256_loadu_pd(w.inToOut[k] + 4), high);
                // Even and odd terms go to separate sums, which halves the chain of additions that
                // wait on each other; they are joined when the new state is set.
                next[k % 2] = _mm256_fmadd_pd(sample, _mm256_loadu_pd(w.inToState[k]), next[k % 2]);
            }
            // Each of these repeats one part of the old state, s1, s2, t1 or t2, in all four
            // lanes. They are taken before the state is replaced below.
            const __m256d parts[4] = {_mm256_permute4x64_pd(state[c], 0x00), _mm256_permute4x64_pd(state[c], 0x55),
                                      _mm256_permute4x64_pd(state[c], 0xAA), _mm256_permute4x64_pd(state[c], 0xFF)};
            for (std::size_t j = 0; j < 4; ++j) {
                low = _mm256_fmadd_pd(parts[j], _mm256_loadu_pd(w.stateToOut[j]), low);
                high = _mm256_fmadd_pd(parts[j], _mm256_loadu_pd(w.stateToOut[j] + 4), high);
                next[j % 2] = _mm256_fmadd_pd(parts[j], _mm256_loadu_pd(w.stateToState[j]), next[j % 2]);
            }
            state[c] = _mm256_add_pd(next[0], next[1]);
            sums[c] = _mm256_fmadd_pd(high, high, _mm256_fmadd_pd(low, low, sums[c]));
        }
    }
    for (std::size_t c = 0; c < Channels; ++c) {
        alignas(32) double lanes[4];
        _mm256_store_pd(lanes, state[c]);
        states[c] = {lanes[0], lanes[1], lanes[2], lanes[3]};
        _mm256_store_pd(lanes, sums[c]);
        // Each lane holds the squares of every fourth output, so the four are added up here. The
        // order of summing differs from the portable loop's, and the last bits may too.
        squares[c] += (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }
}

template <std::size_t Channels>
TWINLACE_AVX2 void WeighChannelsAvx2(const TKWeighting& w, TKState* states, const float* const* x, std::size_t count,
                                     double* squares) {
    // Of 20 samples, 16 go as two blocks and the last 4 one at a time. The blocks write their
    // state back first, so the single steps go on from where they ended.
    const std::size_t blocks = count / 8;
    WeighBlocksAvx2<Channels>(w, states, x, blocks, squares);
    const float* rest[Channels];
    for (std::size_t c = 0; c < Channels; ++c) rest[c] = x[c] + blocks * 8;
    WeighChannels<Channels, true>(w.filters, states, rest, count - blocks * 8, squares);
}

TWINLACE_AVX2 void WeighAvx2(const TKWeighting& w, TKState* states, const float* const* x, std::size_t channels, std::size_t count,
                             double* squares) {
    // Channels go in pairs with a single one left at the end: five are done as 2, 2 and 1.
    std::size_t c = 0;
    for (; c + 2 <= channels; c += 2) WeighChannelsAvx2<2>(w, states + c, x + c, count, squares + c);
    if (c < channels) WeighChannelsAvx2<1>(w, states + c, x + c, count, squares + c);
}
#endif

std::vector<TMeasureKernel> FindKernels() {
    std::vector<TMeasureKernel> kernels;
#ifdef TWINLACE_X86_MEASURES
    __builtin_cpu_init();
    const TKernelCeiling ceiling = KernelCeiling();
    // Both features are asked for because the vector functions are built with both, and the
    // ceiling can rule AVX2 out even on a processor that has it.
    if ((ceiling == TKernelCeiling::Avx2 || ceiling == TKernelCeiling::All) && __builtin_cpu_supports("avx2") &&
        __builtin_cpu_supports("fma"))
        kernels.push_back(TMeasureKernel::Avx2);
#endif
    // The portable kernel is always added, and last, so the list is never empty and AVX2 stands
    // first where it is offered.
    kernels.push_back(TMeasureKernel::Portable);
    return kernels;
}

}  // namespace

const std::vector<TMeasureKernel>& SupportedMeasureKernels() {
    // The search runs once, at the first call, and the reference stays good for later callers.
    static const std::vector<TMeasureKernel> kernels = FindKernels();
    return kernels;
}

// `places` is appended to and not cleared, and its indexes count from the start of this block. A
// sample size other than 2, 3 or 4 bytes returns 0 with nothing touched.
std::size_t IntegerExtremesKernel(TMeasureKernel kernel, std::size_t sampleBytes, const unsigned char* samples,
                                  std::size_t count, std::size_t channels, std::int32_t* lowest, std::int32_t* highest,
                                  std::int32_t high, std::int32_t low, std::vector<std::uint32_t>& places) {
#ifdef TWINLACE_X86_MEASURES
    if (kernel == TMeasureKernel::Avx2) {
        if (sampleBytes == 2) return IntegerExtremesAvx2<2>(samples, count, channels, lowest, highest, high, low, places);
        if (sampleBytes == 3) return IntegerExtremesAvx2<3>(samples, count, channels, lowest, highest, high, low, places);
        if (sampleBytes == 4) return IntegerExtremesAvx2<4>(samples, count, channels, lowest, highest, high, low, places);
    }
#else
    (void)kernel, (void)sampleBytes, (void)samples, (void)count, (void)channels, (void)lowest, (void)highest, (void)high, (void)low,
        (void)places;
#endif
    return 0;
}

std::size_t InterpolatedPeakKernel(TMeasureKernel kernel, const float* x, std::size_t outputs, const float* phases,
                                   std::size_t phaseCount, std::size_t taps, float& most) {
#ifdef TWINLACE_X86_MEASURES
    if (kernel == TMeasureKernel::Avx2) return InterpolatedPeakAvx2(x, outputs, phases, phaseCount, taps, most);
#else
    (void)kernel, (void)x, (void)outputs, (void)phases, (void)phaseCount, (void)taps, (void)most;
#endif
    return 0;
}

std::size_t FloatExtremesKernel(TMeasureKernel kernel, const unsigned char* samples, std::size_t count, std::size_t channels,
                                float* lowest, float* highest, std::uint64_t* notFinite) {
#ifdef TWINLACE_X86_MEASURES
    if (kernel == TMeasureKernel::Avx2) return FloatExtremesAvx2(samples, count, channels, lowest, highest, notFinite);
#else
    (void)kernel, (void)samples, (void)count, (void)channels, (void)lowest, (void)highest, (void)notFinite;
#endif
    return 0;
}

TKWeighting KWeightingOf(const TKFilters& filters) {
    TKWeighting w{filters, {}, {}, {}, {}};
    // Each column of the map is what eight steps make of one unit: of the
    // state's part j, or of the sample at k.
    const auto run = [&](TKState state, std::size_t unitAt, double* out, double* after) {
        // In the runs for the state `unitAt` is 8, which n never reaches, so the input is silence.
        // With s1 at 1, the first output is then the high pass's b0; with t1 at 1, it is 1.
        for (std::size_t n = 0; n < 8; ++n) out[n] = KStep<false>(filters, state, n == unitAt ? 1.0 : 0.0);
        // The same order as the lanes of the state in WeighBlocksAvx2; changing one without the
        // other would mix up the parts.
        after[0] = state.s1, after[1] = state.s2, after[2] = state.t1, after[3] = state.t2;
    };
    for (std::size_t j = 0; j < 4; ++j) {
        double unit[4] = {};
        unit[j] = 1;
        run({unit[0], unit[1], unit[2], unit[3]}, 8, w.stateToOut[j], w.stateToState[j]);
    }
    // These runs start from a cleared state, so the column of sample k is zero before output k,
    // which WeighBlocksAvx2 relies on.
    for (std::size_t k = 0; k < 8; ++k) run({}, k, w.inToOut[k], w.inToState[k]);
    return w;
}

// The states move on with each call, so a channel's blocks must come in order and without gaps.
// The weighting should come from KWeightingOf: the portable path reads only its filters, but AVX2
// also needs the tables to match them.
void KWeightingKernel(TMeasureKernel kernel, const TKWeighting& weighting, TKState* states, const float* const* x,
                      std::size_t channels, std::size_t count, double* squares) {
#ifdef TWINLACE_X86_MEASURES
    if (kernel == TMeasureKernel::Avx2) return WeighAvx2(weighting, states, x, channels, count, squares);
#endif
    Weigh<false>(weighting.filters, states, x, channels, count, squares);
}

std::size_t AbsolutePeakKernel(TMeasureKernel kernel, const float* x, std::size_t count, float& most) {
#ifdef TWINLACE_X86_MEASURES
    if (kernel == TMeasureKernel::Avx2) return AbsolutePeakAvx2(x, count, most);
#else
    (void)kernel, (void)x, (void)count, (void)most;
#endif
    return 0;
}

// `out` has one array for each channel, and only the first frames, as many as are returned, are
// written. Samples of other than 2 or 3 bytes, or more than two channels, give 0 and are left to
// the caller.
std::size_t DecodeFramesKernel(TMeasureKernel kernel, std::size_t sampleBytes, std::size_t channels,
                               const unsigned char* samples, std::size_t frames, float* const* out) {
#ifdef TWINLACE_X86_MEASURES
    if (kernel == TMeasureKernel::Avx2 && channels <= 2) {
        if (sampleBytes == 3) return DecodeFramesAvx2<3>(channels, samples, frames, out);
        if (sampleBytes == 2) return DecodeFramesAvx2<2>(channels, samples, frames, out);
    }
#else
    (void)kernel, (void)sampleBytes, (void)channels, (void)samples, (void)frames, (void)out;
#endif
    return 0;
}

}  // namespace twinlace
