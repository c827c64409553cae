#include "ShuffleKernels.h"

#include "KernelCeiling.h"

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

// One round of a pair: 96 bytes of each channel into three vectors of frames.
struct TPairInterleave {
    __m512i index[3];
    TWINLACE_AVX512_VBMI TPairInterleave() {
        for (std::size_t k = 0; k < 3; ++k) index[k] = _mm512_load_si512(Interleave64[k].data());
    }
    TWINLACE_AVX512_VBMI void Interleave(const unsigned char* left, const unsigned char* right, __m512i* frames) const {
        const __m512i left0 = _mm512_loadu_si512(left), left1 = _mm512_loadu_si512(left + 32);
        const __m512i right0 = _mm512_loadu_si512(right), right1 = _mm512_loadu_si512(right + 32);
        frames[0] = _mm512_permutex2var_epi8(left0, index[0], right0);
        frames[1] = _mm512_permutex2var_epi8(left1, index[1], right0);
        frames[2] = _mm512_permutex2var_epi8(left1, index[2], right1);
    }
};

// And back: three vectors of frames into 96 bytes of each channel.
struct TPairSplit {
    __m512i index[4];  // left's first and second 48 bytes, then right's
    TWINLACE_AVX512_VBMI TPairSplit() {
        for (std::size_t k = 0; k < 4; ++k) index[k] = _mm512_load_si512(Deinterleave64[k].data());
    }
    TWINLACE_AVX512_VBMI void Split(const __m512i* frames, unsigned char* left, unsigned char* right) const {
        constexpr __mmask64 First48 = (__mmask64{1} << 48) - 1;
        _mm512_mask_storeu_epi8(left, First48, _mm512_permutex2var_epi8(frames[0], index[0], frames[1]));
        _mm512_mask_storeu_epi8(left + 48, First48, _mm512_permutex2var_epi8(frames[1], index[1], frames[2]));
        _mm512_mask_storeu_epi8(right, First48, _mm512_permutex2var_epi8(frames[0], index[2], frames[1]));
        _mm512_mask_storeu_epi8(right + 48, First48, _mm512_permutex2var_epi8(frames[1], index[3], frames[2]));
    }
};

TWINLACE_AVX512_VBMI std::size_t InterleavePairAvx512Vbmi(const unsigned char* left, const unsigned char* right,
                                                          unsigned char* out, std::size_t frames) {
    const TPairInterleave pair;
    std::size_t done = 0;
    for (; done + 32 <= frames; done += 32, left += 96, right += 96, out += 192) {
        __m512i round[3];
        pair.Interleave(left, right, round);
        for (std::size_t k = 0; k < 3; ++k) _mm512_storeu_si512(out + 64 * k, round[k]);
    }
    return done;
}

TWINLACE_AVX512_VBMI std::size_t DeinterleavePairAvx512Vbmi(const unsigned char* in, unsigned char* left,
                                                            unsigned char* right, std::size_t frames) {
    const TPairSplit pair;
    std::size_t done = 0;
    for (; done + 32 <= frames; done += 32, in += 192, left += 96, right += 96) {
        const __m512i round[3] = {_mm512_loadu_si512(in), _mm512_loadu_si512(in + 64), _mm512_loadu_si512(in + 128)};
        pair.Split(round, left, right);
    }
    return done;
}

// Six channels of 3-byte samples (a 5.1 mix), 32 frames a round: 576 bytes
// of frames, nine vectors. Each pair of channels (0-1, 2-3, 4-5) is a stream
// of stereo frames, three vectors a round; frame byte o is byte
// o / 18 * 6 + o % 6 of stream o % 18 / 6. Splitting gathers the three
// streams from the frames and splits each as a pair is; interleaving
// interleaves each pair as a pair is and gathers the frames from the streams.
constexpr std::size_t SixStreamOf(std::size_t frameByte) {
    return frameByte % 18 / 6;
}
constexpr std::size_t SixStreamByte(std::size_t frameByte) {
    return frameByte / 18 * 6 + frameByte % 6;
}
// Where stream byte `streamByte` of stream `stream` lies in the frames.
constexpr std::size_t SixFrameByte(std::size_t stream, std::size_t streamByte) {
    return streamByte / 6 * 18 + stream * 6 + streamByte % 6;
}

// A vector gathered from nine registers in up to three parts, each a
// vpermt2b over the two registers from `first[part]`, blended over the
// lanes that part gives.
struct alignas(64) TGather {  // so that each index starts a cache line, as aligned loads need
    std::array<std::array<std::uint8_t, 64>, 3> index{};
    std::array<std::uint64_t, 3> lanes{};
    std::array<std::size_t, 3> first{};
};
// Output byte j takes byte `source(j)` of the registers (64 each), in part
// `partOf(j)`, whose two registers start at `firstOf(part)`. A part that
// does not reach its bytes fails the build, as the evaluation throws.
template <typename TSource, typename TPartOf, typename TFirstOf>
constexpr TGather GatherOf(TSource source, TPartOf partOf, TFirstOf firstOf) {
    TGather gather;
    for (std::size_t part = 0; part < 3; ++part) gather.first[part] = firstOf(part);
    for (std::size_t j = 0; j < 64; ++j) {
        const std::size_t part = partOf(j);
        const std::size_t at = source(j) - 64 * gather.first[part];
        if (source(j) < 64 * gather.first[part] || at >= 128 || gather.first[part] + 1 >= 9)
            throw "a gather's part does not reach its byte";
        gather.index[part][j] = static_cast<std::uint8_t>(at);
        gather.lanes[part] |= std::uint64_t{1} << j;
    }
    return gather;
}
// The register holding the lowest of `count` bytes `source(0..count-1)`.
template <typename TSource>
constexpr std::size_t LowestRegister(TSource source, std::size_t count) {
    std::size_t lowest = ~std::size_t{0};
    for (std::size_t j = 0; j < count; ++j) lowest = std::min(lowest, source(j) / 64);
    return lowest;
}

// Splitting: vector `vector` of stream `stream` from the round's registers,
// in windows of two from the lowest register it needs (at most five).
constexpr TGather StreamGather(std::size_t stream, std::size_t vector) {
    const auto source = [=](std::size_t j) { return SixFrameByte(stream, 64 * vector + j); };
    const std::size_t low = std::min<std::size_t>(LowestRegister(source, 64), 5);
    return GatherOf(source, [=](std::size_t j) { return (source(j) - 64 * low) / 128; },
                    [=](std::size_t part) { return low + 2 * part; });
}
// Interleaving: frame vector `vector` from the streams' registers (stream s
// in registers 3s to 3s + 2), a part per stream.
constexpr TGather FrameGather(std::size_t vector) {
    const auto source = [=](std::size_t j) {
        const std::size_t o = 64 * vector + j;
        return 192 * SixStreamOf(o) + SixStreamByte(o);
    };
    return GatherOf(source, [=](std::size_t j) { return SixStreamOf(64 * vector + j); }, [=](std::size_t stream) {
        std::size_t lowest = 2;
        for (std::size_t j = 0; j < 64; ++j)
            if (SixStreamOf(64 * vector + j) == stream) lowest = std::min(lowest, SixStreamByte(64 * vector + j) / 64);
        return 3 * stream + std::min<std::size_t>(lowest, 1);
    });
}
template <std::size_t... Vector>
constexpr auto SixGathers(std::index_sequence<Vector...>, bool streams) {
    return std::array<TGather, 9>{(streams ? StreamGather(Vector / 3, Vector % 3) : FrameGather(Vector))...};
}
alignas(64) constexpr auto StreamGathers = SixGathers(std::make_index_sequence<9>(), true);
alignas(64) constexpr auto FrameGathers = SixGathers(std::make_index_sequence<9>(), false);

// The nine vectors of a round, gathered by `Gathers`, with their indexes
// loaded once. The tables are template arguments and the loops over a round
// are unrolled (the pragmas), so that every part and blend is known when
// compiling: left to the processor, the gathers ran at half the speed.
template <const std::array<TGather, 9>& Gathers>
class TSixGathers {
public:
    TWINLACE_AVX512_VBMI TSixGathers() {
        for (std::size_t vector = 0; vector < 9; ++vector)
            for (std::size_t part = 0; part < 3; ++part) index_[vector][part] = _mm512_load_si512(Gathers[vector].index[part].data());
    }
    TWINLACE_AVX512_VBMI __m512i Vector(const __m512i* registers, std::size_t vector) const {
        const TGather& gather = Gathers[vector];
        __m512i bytes = _mm512_permutex2var_epi8(registers[gather.first[0]], index_[vector][0], registers[gather.first[0] + 1]);
#pragma GCC unroll 2
        for (std::size_t part = 1; part < 3; ++part)
            if (gather.lanes[part] != 0)
                bytes = _mm512_mask_blend_epi8(
                    gather.lanes[part], bytes,
                    _mm512_permutex2var_epi8(registers[gather.first[part]], index_[vector][part], registers[gather.first[part] + 1]));
        return bytes;
    }

private:
    __m512i index_[9][3];
};

TWINLACE_AVX512_VBMI std::size_t DeinterleaveSixAvx512Vbmi(const unsigned char* in, unsigned char* const* channels,
                                                           std::size_t frames) {
    const TPairSplit pair;
    const TSixGathers<StreamGathers> streams;
    std::size_t done = 0;
    for (; done + 32 <= frames; done += 32, in += 576) {
        __m512i round[9];
        for (std::size_t k = 0; k < 9; ++k) round[k] = _mm512_loadu_si512(in + 64 * k);
#pragma GCC unroll 3
        for (std::size_t stream = 0; stream < 3; ++stream) {
            const __m512i stereo[3] = {streams.Vector(round, 3 * stream), streams.Vector(round, 3 * stream + 1),
                                       streams.Vector(round, 3 * stream + 2)};
            pair.Split(stereo, channels[2 * stream] + 3 * done, channels[2 * stream + 1] + 3 * done);
        }
    }
    return done;
}

TWINLACE_AVX512_VBMI std::size_t InterleaveSixAvx512Vbmi(const unsigned char* const* channels, unsigned char* out,
                                                         std::size_t frames) {
    const TPairInterleave pair;
    const TSixGathers<FrameGathers> frameVectors;
    std::size_t done = 0;
    for (; done + 32 <= frames; done += 32, out += 576) {
        __m512i streams[9];
#pragma GCC unroll 3
        for (std::size_t stream = 0; stream < 3; ++stream)
            pair.Interleave(channels[2 * stream] + 3 * done, channels[2 * stream + 1] + 3 * done, streams + 3 * stream);
#pragma GCC unroll 9
        for (std::size_t vector = 0; vector < 9; ++vector) _mm512_storeu_si512(out + 64 * vector, frameVectors.Vector(streams, vector));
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
    const TKernelCeiling ceiling = KernelCeiling();
    if (ceiling == TKernelCeiling::All && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw"))
        kernels.push_back(TShuffleKernel::Avx512Vbmi);
    if (ceiling != TKernelCeiling::Portable && __builtin_cpu_supports("ssse3")) kernels.push_back(TShuffleKernel::Ssse3);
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
