#include "ShuffleKernels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TWINLACE_X86_SHUFFLES 1
#include <immintrin.h>
#endif

namespace twinlace {
namespace {

#ifdef TWINLACE_X86_SHUFFLES

// Byte indexes of the shuffles, worked out once from what each output byte
// is: `source(j)` gives the byte of the registers (for AVX-512 0-63 the
// first, 64-127 the second) that output byte j of a vector takes.
template <std::size_t Width, typename TSource>
constexpr std::array<std::uint8_t, Width> Indexes(TSource source) {
    std::array<std::uint8_t, Width> index{};
    for (std::size_t j = 0; j < Width; ++j) index[j] = static_cast<std::uint8_t>(source(j));
    return index;
}

// Stereo frames of 3-byte samples, as bytes: L0 L1 L2 R0 R1 R2.
constexpr std::size_t NoByte = ~std::size_t{0};
// Where byte `byte` of a channel's samples lies in the frames.
template <std::size_t Channel>
constexpr std::size_t FrameByte(std::size_t byte) {
    return byte / 3 * 6 + Channel * 3 + byte % 3;
}
// The reverse: which byte of the channel's samples frame byte `frameByte`
// is, or NoByte when it is the other channel's.
template <std::size_t Channel>
constexpr std::size_t ChannelByte(std::size_t frameByte) {
    return frameByte % 6 / 3 == Channel ? frameByte / 6 * 3 + frameByte % 3 : NoByte;
}

// AVX-512 VBMI, 32 frames a round: 96 bytes of each channel, 192 of frames.
// Interleaving, output vector k takes the left's bytes from the window at
// leftAt[k] and the right's from rightAt[k]; every window stays inside the
// round's 96 bytes.
constexpr std::size_t InterleaveLeftAt[3] = {0, 32, 32}, InterleaveRightAt[3] = {0, 0, 32};
template <std::size_t K>
constexpr auto InterleaveIndexes() {
    return Indexes<64>([](std::size_t j) {
        const std::size_t out = 64 * K + j;
        const std::size_t left = ChannelByte<0>(out);
        return left != NoByte ? left - InterleaveLeftAt[K] : 64 + ChannelByte<1>(out) - InterleaveRightAt[K];
    });
}
alignas(64) constexpr std::array<std::array<std::uint8_t, 64>, 3> Interleave64 = {InterleaveIndexes<0>(), InterleaveIndexes<1>(),
                                                                                  InterleaveIndexes<2>()};

// Deinterleaving, each channel's 96 bytes are two vectors of 48 (16 frames),
// the first from frame bytes 0-127, the second from 64-191.
template <std::size_t Channel, std::size_t Half>
constexpr auto DeinterleaveIndexes() {
    return Indexes<64>([](std::size_t j) { return j < 48 ? FrameByte<Channel>(48 * Half + j) - 64 * Half : 0; });
}
alignas(64) constexpr std::array<std::array<std::uint8_t, 64>, 4> Deinterleave64 = {
    DeinterleaveIndexes<0, 0>(), DeinterleaveIndexes<0, 1>(), DeinterleaveIndexes<1, 0>(), DeinterleaveIndexes<1, 1>()};

#define TWINLACE_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

TWINLACE_AVX512_VBMI std::size_t InterleavePairAvx512Vbmi(const unsigned char* left, const unsigned char* right,
                                                          unsigned char* out, std::size_t frames) {
    const __m512i index0 = _mm512_load_si512(Interleave64[0].data());
    const __m512i index1 = _mm512_load_si512(Interleave64[1].data());
    const __m512i index2 = _mm512_load_si512(Interleave64[2].data());
    std::size_t done = 0;
    for (; done + 32 <= frames; done += 32, left += 96, right += 96, out += 192) {
        const __m512i left0 = _mm512_loadu_si512(left), left1 = _mm512_loadu_si512(left + 32);
        const __m512i right0 = _mm512_loadu_si512(right), right1 = _mm512_loadu_si512(right + 32);
        _mm512_storeu_si512(out, _mm512_permutex2var_epi8(left0, index0, right0));
        _mm512_storeu_si512(out + 64, _mm512_permutex2var_epi8(left1, index1, right0));
        _mm512_storeu_si512(out + 128, _mm512_permutex2var_epi8(left1, index2, right1));
    }
    return done;
}

TWINLACE_AVX512_VBMI std::size_t DeinterleavePairAvx512Vbmi(const unsigned char* in, unsigned char* left,
                                                            unsigned char* right, std::size_t frames) {
    const __m512i leftFirst = _mm512_load_si512(Deinterleave64[0].data());
    const __m512i leftSecond = _mm512_load_si512(Deinterleave64[1].data());
    const __m512i rightFirst = _mm512_load_si512(Deinterleave64[2].data());
    const __m512i rightSecond = _mm512_load_si512(Deinterleave64[3].data());
    constexpr __mmask64 First48 = (__mmask64{1} << 48) - 1;
    std::size_t done = 0;
    for (; done + 32 <= frames; done += 32, in += 192, left += 96, right += 96) {
        const __m512i in0 = _mm512_loadu_si512(in), in1 = _mm512_loadu_si512(in + 64), in2 = _mm512_loadu_si512(in + 128);
        _mm512_mask_storeu_epi8(left, First48, _mm512_permutex2var_epi8(in0, leftFirst, in1));
        _mm512_mask_storeu_epi8(left + 48, First48, _mm512_permutex2var_epi8(in1, leftSecond, in2));
        _mm512_mask_storeu_epi8(right, First48, _mm512_permutex2var_epi8(in0, rightFirst, in1));
        _mm512_mask_storeu_epi8(right + 48, First48, _mm512_permutex2var_epi8(in1, rightSecond, in2));
    }
    return done;
}

// Six channels of 3-byte samples (a 5.1 mix), 32 frames a round: 576 bytes
// of frames, nine vectors. First the frames' three 6-byte pairs of channels
// are gathered into three streams of stereo frames (three vectors each),
// then each stream is split as a pair is. Gathered byte j of vector `vector`
// of stream `pair` is frame byte SixFrameByte(pair, 64 * vector + j); the
// bytes of one vector lie in at most five consecutive registers of the
// round, read as up to three windows of two from `firstRegister` on.
constexpr std::size_t SixFrameByte(std::size_t pair, std::size_t streamByte) {
    return streamByte / 6 * 18 + pair * 6 + streamByte % 6;
}
struct alignas(64) TSixGather {  // so that each index starts a cache line, as aligned loads need
    std::array<std::array<std::uint8_t, 64>, 3> index{};  // per window, for vpermt2b
    std::array<std::uint64_t, 3> lanes{};                 // the vector's bytes each window gives
    std::size_t firstRegister = 0, windows = 0;
};
constexpr TSixGather SixGather(std::size_t pair, std::size_t vector) {
    TSixGather gather;
    std::size_t lowest = 8;
    for (std::size_t j = 0; j < 64; ++j) lowest = std::min(lowest, SixFrameByte(pair, 64 * vector + j) / 64);
    gather.firstRegister = std::min<std::size_t>(lowest, 5);  // its windows stay inside the round's nine
    for (std::size_t j = 0; j < 64; ++j) {
        const std::size_t at = SixFrameByte(pair, 64 * vector + j) - 64 * gather.firstRegister;
        gather.index[at / 128][j] = static_cast<std::uint8_t>(at % 128);
        gather.lanes[at / 128] |= std::uint64_t{1} << j;
        gather.windows = std::max(gather.windows, at / 128 + 1);
    }
    return gather;
}
template <std::size_t... Vector>
constexpr auto SixGathers(std::index_sequence<Vector...>) {
    return std::array<TSixGather, 9>{SixGather(Vector / 3, Vector % 3)...};
}
alignas(64) constexpr auto SixGather64 = SixGathers(std::make_index_sequence<9>());
static_assert(std::all_of(SixGather64.begin(), SixGather64.end(),
                          [](const TSixGather& gather) { return gather.firstRegister + 2 * gather.windows <= 9; }));

TWINLACE_AVX512_VBMI std::size_t DeinterleaveSixAvx512Vbmi(const unsigned char* in, unsigned char* const* channels,
                                                           std::size_t frames) {
    __m512i gatherIndex[9][3];
    for (std::size_t vector = 0; vector < 9; ++vector)
        for (std::size_t window = 0; window < 3; ++window)
            gatherIndex[vector][window] = _mm512_load_si512(SixGather64[vector].index[window].data());
    const __m512i leftFirst = _mm512_load_si512(Deinterleave64[0].data());
    const __m512i leftSecond = _mm512_load_si512(Deinterleave64[1].data());
    const __m512i rightFirst = _mm512_load_si512(Deinterleave64[2].data());
    const __m512i rightSecond = _mm512_load_si512(Deinterleave64[3].data());
    constexpr __mmask64 First48 = (__mmask64{1} << 48) - 1;
    std::size_t done = 0;
    for (; done + 32 <= frames; done += 32, in += 576) {
        __m512i round[9];
        for (std::size_t k = 0; k < 9; ++k) round[k] = _mm512_loadu_si512(in + 64 * k);
        for (std::size_t pair = 0; pair < 3; ++pair) {
            __m512i stream[3];
            for (std::size_t vector = 0; vector < 3; ++vector) {
                const TSixGather& gather = SixGather64[3 * pair + vector];
                const __m512i* window = round + gather.firstRegister;
                const __m512i* index = gatherIndex[3 * pair + vector];
                __m512i bytes = _mm512_permutex2var_epi8(window[0], index[0], window[1]);
                if (gather.windows > 1)
                    bytes = _mm512_mask_blend_epi8(gather.lanes[1], bytes, _mm512_permutex2var_epi8(window[2], index[1], window[3]));
                if (gather.windows > 2)
                    bytes = _mm512_mask_blend_epi8(gather.lanes[2], bytes, _mm512_permutex2var_epi8(window[4], index[2], window[5]));
                stream[vector] = bytes;
            }
            unsigned char* left = channels[2 * pair] + 3 * done;
            unsigned char* right = channels[2 * pair + 1] + 3 * done;
            _mm512_mask_storeu_epi8(left, First48, _mm512_permutex2var_epi8(stream[0], leftFirst, stream[1]));
            _mm512_mask_storeu_epi8(left + 48, First48, _mm512_permutex2var_epi8(stream[1], leftSecond, stream[2]));
            _mm512_mask_storeu_epi8(right, First48, _mm512_permutex2var_epi8(stream[0], rightFirst, stream[1]));
            _mm512_mask_storeu_epi8(right + 48, First48, _mm512_permutex2var_epi8(stream[1], rightSecond, stream[2]));
        }
    }
    return done;
}

// Interleaving six: each pair of channels is first interleaved as a pair is,
// into a stream of three vectors; output vector `vector` of the round then
// takes its bytes from the three streams, each through one window of two of
// its vectors (from `firstVector`, 0 or 1).
struct alignas(64) TSixScatter {  // so that each index starts a cache line, as aligned loads need
    std::array<std::array<std::uint8_t, 64>, 3> index{};  // per stream, for vpermt2b
    std::array<std::uint64_t, 3> lanes{};                 // the vector's bytes each stream gives
    std::array<std::size_t, 3> firstVector{};
};
constexpr TSixScatter SixScatter(std::size_t vector) {
    TSixScatter scatter;
    // Frame byte o is byte o / 18 * 6 + o % 6 of stream o % 18 / 6.
    const auto streamOf = [](std::size_t o) { return o % 18 / 6; };
    const auto streamByte = [](std::size_t o) { return o / 18 * 6 + o % 6; };
    for (std::size_t pair = 0; pair < 3; ++pair) {
        std::size_t lowest = 2;
        for (std::size_t j = 0; j < 64; ++j)
            if (streamOf(64 * vector + j) == pair) lowest = std::min(lowest, streamByte(64 * vector + j) / 64);
        scatter.firstVector[pair] = std::min<std::size_t>(lowest, 1);
    }
    for (std::size_t j = 0; j < 64; ++j) {
        const std::size_t o = 64 * vector + j, pair = streamOf(o);
        scatter.index[pair][j] = static_cast<std::uint8_t>(streamByte(o) - 64 * scatter.firstVector[pair]);
        scatter.lanes[pair] |= std::uint64_t{1} << j;
    }
    return scatter;
}
template <std::size_t... Vector>
constexpr auto SixScatters(std::index_sequence<Vector...>) {
    return std::array<TSixScatter, 9>{SixScatter(Vector)...};
}
alignas(64) constexpr auto SixScatter64 = SixScatters(std::make_index_sequence<9>());
static_assert(std::all_of(SixScatter64.begin(), SixScatter64.end(), [](const TSixScatter& scatter) {
    for (std::size_t pair = 0; pair < 3; ++pair)
        for (std::size_t j = 0; j < 64; ++j)
            if ((scatter.lanes[pair] >> j & 1) != 0 && scatter.index[pair][j] >= 128) return false;
    return true;
}));

TWINLACE_AVX512_VBMI std::size_t InterleaveSixAvx512Vbmi(const unsigned char* const* channels, unsigned char* out,
                                                         std::size_t frames) {
    __m512i scatterIndex[9][3];
    for (std::size_t vector = 0; vector < 9; ++vector)
        for (std::size_t pair = 0; pair < 3; ++pair)
            scatterIndex[vector][pair] = _mm512_load_si512(SixScatter64[vector].index[pair].data());
    const __m512i index0 = _mm512_load_si512(Interleave64[0].data());
    const __m512i index1 = _mm512_load_si512(Interleave64[1].data());
    const __m512i index2 = _mm512_load_si512(Interleave64[2].data());
    std::size_t done = 0;
    for (; done + 32 <= frames; done += 32, out += 576) {
        __m512i stream[3][3];
        for (std::size_t pair = 0; pair < 3; ++pair) {
            const unsigned char* left = channels[2 * pair] + 3 * done;
            const unsigned char* right = channels[2 * pair + 1] + 3 * done;
            const __m512i left0 = _mm512_loadu_si512(left), left1 = _mm512_loadu_si512(left + 32);
            const __m512i right0 = _mm512_loadu_si512(right), right1 = _mm512_loadu_si512(right + 32);
            stream[pair][0] = _mm512_permutex2var_epi8(left0, index0, right0);
            stream[pair][1] = _mm512_permutex2var_epi8(left1, index1, right0);
            stream[pair][2] = _mm512_permutex2var_epi8(left1, index2, right1);
        }
        for (std::size_t vector = 0; vector < 9; ++vector) {
            const TSixScatter& scatter = SixScatter64[vector];
            const __m512i* index = scatterIndex[vector];
            __m512i from[3];
            for (std::size_t pair = 0; pair < 3; ++pair) {
                const __m512i* window = stream[pair] + scatter.firstVector[pair];
                from[pair] = _mm512_permutex2var_epi8(window[0], index[pair], window[1]);
            }
            const __m512i bytes = _mm512_mask_blend_epi8(scatter.lanes[1], from[0], from[1]);
            _mm512_storeu_si512(out + 64 * vector, _mm512_mask_blend_epi8(scatter.lanes[2], bytes, from[2]));
        }
    }
    return done;
}

// Pairs of 2-byte samples, 32 frames a round: one shuffle of the round's
// 128 bytes gives 64 bytes of one channel.
template <std::size_t Channel>
constexpr auto TwoByteSplitIndexes() {
    return Indexes<64>([](std::size_t j) { return j / 2 * 4 + Channel * 2 + j % 2; });
}
alignas(64) constexpr std::array<std::array<std::uint8_t, 64>, 2> TwoByteSplit64 = {TwoByteSplitIndexes<0>(),
                                                                                 TwoByteSplitIndexes<1>()};

TWINLACE_AVX512_VBMI std::size_t DeinterleaveTwoBytePairAvx512Vbmi(const unsigned char* in, unsigned char* left,
                                                                   unsigned char* right, std::size_t frames) {
    const __m512i leftIndex = _mm512_load_si512(TwoByteSplit64[0].data());
    const __m512i rightIndex = _mm512_load_si512(TwoByteSplit64[1].data());
    std::size_t done = 0;
    for (; done + 32 <= frames; done += 32, in += 128, left += 64, right += 64) {
        const __m512i in0 = _mm512_loadu_si512(in), in1 = _mm512_loadu_si512(in + 64);
        _mm512_storeu_si512(left, _mm512_permutex2var_epi8(in0, leftIndex, in1));
        _mm512_storeu_si512(right, _mm512_permutex2var_epi8(in0, rightIndex, in1));
    }
    return done;
}

// SSSE3, 8 frames a round: 24 bytes of each channel, 48 of frames. Each
// 16-byte vector is the OR of shuffles of 16-byte windows. The indexes for
// the window at `at`, giving the first `count` bytes of the vector whose
// first byte is `vectorStart`, whose byte b comes from byte `byteOf(b)`; the
// rest are 0x80, which pshufb turns into zero.
constexpr std::array<std::uint8_t, 16> WindowIndexes(std::size_t vectorStart, std::size_t count, std::size_t at,
                                                     std::size_t (*byteOf)(std::size_t)) {
    return Indexes<16>([=](std::size_t j) {
        const std::size_t from = j < count ? byteOf(vectorStart + j) : NoByte;
        return from != NoByte && from >= at && from < at + 16 ? from - at : 0x80;
    });
}

// Interleaving: output vectors at 0, 16, 32 from the left's windows at 0, 8,
// 8 and the right's at 0, 0, 8.
alignas(16) constexpr std::array<std::array<std::uint8_t, 16>, 6> Interleave16 = {
    WindowIndexes(0, 16, 0, ChannelByte<0>),  WindowIndexes(0, 16, 0, ChannelByte<1>),
    WindowIndexes(16, 16, 8, ChannelByte<0>), WindowIndexes(16, 16, 0, ChannelByte<1>),
    WindowIndexes(32, 16, 8, ChannelByte<0>), WindowIndexes(32, 16, 8, ChannelByte<1>)};

// Deinterleaving: a channel's bytes 0-15 from frame bytes 0-47, 16-23 from 16-47.
alignas(16) constexpr std::array<std::array<std::uint8_t, 16>, 10> Deinterleave16 = {
    WindowIndexes(0, 16, 0, FrameByte<0>),  WindowIndexes(0, 16, 16, FrameByte<0>), WindowIndexes(0, 16, 32, FrameByte<0>),
    WindowIndexes(16, 8, 16, FrameByte<0>), WindowIndexes(16, 8, 32, FrameByte<0>), WindowIndexes(0, 16, 0, FrameByte<1>),
    WindowIndexes(0, 16, 16, FrameByte<1>), WindowIndexes(0, 16, 32, FrameByte<1>), WindowIndexes(16, 8, 16, FrameByte<1>),
    WindowIndexes(16, 8, 32, FrameByte<1>)};

#define TWINLACE_SSSE3 __attribute__((target("ssse3")))

TWINLACE_SSSE3 inline __m128i Shuffle(const unsigned char* window, const std::array<std::uint8_t, 16>& index) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(window)),
                            _mm_load_si128(reinterpret_cast<const __m128i*>(index.data())));
}

TWINLACE_SSSE3 std::size_t InterleavePairSsse3(const unsigned char* left, const unsigned char* right, unsigned char* out,
                                               std::size_t frames) {
    const auto& index = Interleave16;
    std::size_t done = 0;
    for (; done + 8 <= frames; done += 8, left += 24, right += 24, out += 48) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(Shuffle(left, index[0]), Shuffle(right, index[1])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_or_si128(Shuffle(left + 8, index[2]), Shuffle(right, index[3])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_or_si128(Shuffle(left + 8, index[4]), Shuffle(right + 8, index[5])));
    }
    return done;
}

// One channel's 24 bytes of a round: 16 from the three windows, 8 from the last two.
TWINLACE_SSSE3 inline void GatherChannel(const unsigned char* in, const std::array<std::uint8_t, 16>* index, unsigned char* out) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_or_si128(Shuffle(in, index[0]), Shuffle(in + 16, index[1])), Shuffle(in + 32, index[2])));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm_or_si128(Shuffle(in + 16, index[3]), Shuffle(in + 32, index[4])));
}

TWINLACE_SSSE3 std::size_t DeinterleavePairSsse3(const unsigned char* in, unsigned char* left, unsigned char* right,
                                                 std::size_t frames) {
    std::size_t done = 0;
    for (; done + 8 <= frames; done += 8, in += 48, left += 24, right += 24) {
        GatherChannel(in, &Deinterleave16[0], left);
        GatherChannel(in, &Deinterleave16[5], right);
    }
    return done;
}

#endif

std::vector<TShuffleKernel> FindKernels() {
    std::vector<TShuffleKernel> kernels;
#ifdef TWINLACE_X86_SHUFFLES
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw")) kernels.push_back(TShuffleKernel::Avx512Vbmi);
    if (__builtin_cpu_supports("ssse3")) kernels.push_back(TShuffleKernel::Ssse3);
#endif
    kernels.push_back(TShuffleKernel::Portable);
    return kernels;
}

}  // namespace

const std::vector<TShuffleKernel>& SupportedShuffleKernels() {
    static const std::vector<TShuffleKernel> kernels = FindKernels();
    return kernels;
}

std::size_t InterleaveThreeBytePair(TShuffleKernel kernel, const unsigned char* left, const unsigned char* right,
                                    unsigned char* stereo, std::size_t frames) {
#ifdef TWINLACE_X86_SHUFFLES
    if (kernel == TShuffleKernel::Avx512Vbmi) return InterleavePairAvx512Vbmi(left, right, stereo, frames);
    if (kernel == TShuffleKernel::Ssse3) return InterleavePairSsse3(left, right, stereo, frames);
#else
    (void)kernel, (void)left, (void)right, (void)stereo, (void)frames;
#endif
    return 0;
}

std::size_t DeinterleaveThreeBytePair(TShuffleKernel kernel, const unsigned char* stereo, unsigned char* left,
                                      unsigned char* right, std::size_t frames) {
#ifdef TWINLACE_X86_SHUFFLES
    if (kernel == TShuffleKernel::Avx512Vbmi) return DeinterleavePairAvx512Vbmi(stereo, left, right, frames);
    if (kernel == TShuffleKernel::Ssse3) return DeinterleavePairSsse3(stereo, left, right, frames);
#else
    (void)kernel, (void)stereo, (void)left, (void)right, (void)frames;
#endif
    return 0;
}

std::size_t DeinterleaveThreeByteSix(TShuffleKernel kernel, const unsigned char* interleaved, unsigned char* const* channels,
                                     std::size_t frames) {
#ifdef TWINLACE_X86_SHUFFLES
    if (kernel == TShuffleKernel::Avx512Vbmi) return DeinterleaveSixAvx512Vbmi(interleaved, channels, frames);
#else
    (void)kernel, (void)interleaved, (void)channels, (void)frames;
#endif
    return 0;
}

std::size_t InterleaveThreeByteSix(TShuffleKernel kernel, const unsigned char* const* channels, unsigned char* interleaved,
                                   std::size_t frames) {
#ifdef TWINLACE_X86_SHUFFLES
    if (kernel == TShuffleKernel::Avx512Vbmi) return InterleaveSixAvx512Vbmi(channels, interleaved, frames);
#else
    (void)kernel, (void)channels, (void)interleaved, (void)frames;
#endif
    return 0;
}

std::size_t DeinterleaveTwoBytePair(TShuffleKernel kernel, const unsigned char* stereo, unsigned char* left,
                                    unsigned char* right, std::size_t frames) {
#ifdef TWINLACE_X86_SHUFFLES
    if (kernel == TShuffleKernel::Avx512Vbmi) return DeinterleaveTwoBytePairAvx512Vbmi(stereo, left, right, frames);
#else
    (void)kernel, (void)stereo, (void)left, (void)right, (void)frames;
#endif
    return 0;
}

}  // namespace twinlace
