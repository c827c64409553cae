#include "ShuffleKernels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <tuple>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TWINLACE_X86_SHUFFLES 1
#include <immintrin.h>
#endif

namespace twinlace {
namespace {

constexpr std::size_t SampleBytes = 3;

// A shuffle of one period of frames, after which the pattern repeats: each
// destination vector (a chunk of `Width` bytes of one destination stream) is
// put together from windows of `Width` bytes of the sources, each window's
// bytes picked by an index where its mask says.
template <std::size_t Width>
struct TShufflePlan {
    struct TWindow {
        alignas(Width) std::array<std::uint8_t, Width> index;  // byte j comes from window byte index[j]
        std::uint64_t mask;  // the bytes of the chunk this window gives
        std::uint32_t source;
        std::uint32_t offset;  // in the source's bytes of the period
    };
    struct TChunk {
        std::uint32_t destination;
        std::uint32_t offset;  // in the destination's bytes of the period
        std::uint32_t firstWindow, windows;
    };
    std::size_t periodFrames = 0;
    std::vector<std::size_t> sourceFrameBytes, destinationFrameBytes;
    std::vector<std::size_t> sourceReach;  // how far past a period's start its windows read
    std::vector<TChunk> chunks;
    std::vector<TWindow> windows;
};

// Where each destination byte comes from: the source stream and its byte.
struct TByteSource {
    std::uint32_t source;
    std::size_t byte;
};

template <std::size_t Width>
std::unique_ptr<TShufflePlan<Width>> MakePlan(TShuffleDirection direction, std::size_t count) {
    auto plan = std::make_unique<TShufflePlan<Width>>();
    const std::size_t frameBytes = count * SampleBytes;
    const bool interleave = direction == TShuffleDirection::Interleave;
    plan->sourceFrameBytes.assign(interleave ? count : 1, interleave ? SampleBytes : frameBytes);
    plan->destinationFrameBytes.assign(interleave ? 1 : count, interleave ? frameBytes : SampleBytes);
    plan->sourceReach.assign(plan->sourceFrameBytes.size(), 0);
    // Every destination's bytes of a period fill whole chunks.
    plan->periodFrames = Width / std::gcd(Width, plan->destinationFrameBytes[0]);
    const auto sourceOf = [&](std::size_t destination, std::size_t byte) -> TByteSource {
        if (interleave) {
            const std::size_t inFrame = byte % frameBytes;
            return {static_cast<std::uint32_t>(inFrame / SampleBytes), byte / frameBytes * SampleBytes + inFrame % SampleBytes};
        }
        return {0, byte / SampleBytes * frameBytes + destination * SampleBytes + byte % SampleBytes};
    };
    for (std::size_t destination = 0; destination < plan->destinationFrameBytes.size(); ++destination) {
        const std::size_t periodBytes = plan->periodFrames * plan->destinationFrameBytes[destination];
        for (std::size_t chunkStart = 0; chunkStart < periodBytes; chunkStart += Width) {
            typename TShufflePlan<Width>::TChunk chunk{static_cast<std::uint32_t>(destination),
                                                      static_cast<std::uint32_t>(chunkStart),
                                                      static_cast<std::uint32_t>(plan->windows.size()), 0};
            for (std::uint32_t source = 0; source < plan->sourceFrameBytes.size(); ++source) {
                // The chunk's bytes from this source, in the source's order, in as few windows as cover them.
                std::vector<std::pair<std::size_t, std::size_t>> wanted;  // (source byte, chunk byte)
                for (std::size_t j = 0; j < Width; ++j) {
                    const TByteSource from = sourceOf(destination, chunkStart + j);
                    if (from.source == source) wanted.emplace_back(from.byte, j);
                }
                std::sort(wanted.begin(), wanted.end());
                for (std::size_t next = 0; next < wanted.size();) {
                    typename TShufflePlan<Width>::TWindow window{};
                    window.index.fill(0x80);  // a byte no window gives stays zero
                    window.source = source;
                    window.offset = static_cast<std::uint32_t>(wanted[next].first);
                    for (; next < wanted.size() && wanted[next].first < window.offset + Width; ++next) {
                        window.index[wanted[next].second] = static_cast<std::uint8_t>(wanted[next].first - window.offset);
                        window.mask |= std::uint64_t{1} << wanted[next].second;
                    }
                    plan->sourceReach[source] = std::max<std::size_t>(plan->sourceReach[source], window.offset + Width);
                    plan->windows.push_back(window);
                    ++chunk.windows;
                }
            }
            plan->chunks.push_back(chunk);
        }
    }
    return plan;
}

// The plan for a direction and count, made once and kept.
template <std::size_t Width>
const TShufflePlan<Width>& PlanFor(TShuffleDirection direction, std::size_t count) {
    static std::mutex guard;
    static std::map<std::pair<TShuffleDirection, std::size_t>, std::unique_ptr<TShufflePlan<Width>>> plans;
    const std::lock_guard lock(guard);
    auto& plan = plans[{direction, count}];
    if (!plan) plan = MakePlan<Width>(direction, count);
    return *plan;
}

// Whole periods that fit in `frames` frames with every window inside its source.
template <std::size_t Width>
std::size_t PeriodsWithin(const TShufflePlan<Width>& plan, std::size_t frames) {
    std::size_t periods = frames / plan.periodFrames;
    for (std::size_t source = 0; source < plan.sourceFrameBytes.size(); ++source) {
        const std::size_t bytes = frames * plan.sourceFrameBytes[source];
        const std::size_t periodBytes = plan.periodFrames * plan.sourceFrameBytes[source];
        periods = std::min(periods, bytes < plan.sourceReach[source] ? 0 : (bytes - plan.sourceReach[source]) / periodBytes + 1);
    }
    return periods;
}

// Runs the plan period after period; `makeChunk` makes one destination
// vector. Always inlined, so that it and `makeChunk` take the caller's target.
template <std::size_t Width, typename TMakeChunk>
[[gnu::always_inline]] inline std::size_t RunPlan(const TShufflePlan<Width>& plan, const unsigned char* const* sources, unsigned char* const* destinations,
                    std::size_t frames, TMakeChunk makeChunk) {
    const std::size_t periods = PeriodsWithin(plan, frames);
    std::array<const unsigned char*, MostShuffledChannels> from{};
    std::array<unsigned char*, MostShuffledChannels> to{};
    for (std::size_t period = 0; period < periods; ++period) {
        for (std::size_t s = 0; s < plan.sourceFrameBytes.size(); ++s)
            from[s] = sources[s] + period * plan.periodFrames * plan.sourceFrameBytes[s];
        for (std::size_t d = 0; d < plan.destinationFrameBytes.size(); ++d)
            to[d] = destinations[d] + period * plan.periodFrames * plan.destinationFrameBytes[d];
        for (const auto& chunk : plan.chunks)
            makeChunk(&plan.windows[chunk.firstWindow], chunk.windows, from.data(), to[chunk.destination] + chunk.offset);
    }
    return periods * plan.periodFrames;
}

#ifdef TWINLACE_X86_SHUFFLES

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t ShuffleAvx512Vbmi(
    const TShufflePlan<64>& plan, const unsigned char* const* sources, unsigned char* const* destinations, std::size_t frames) {
    return RunPlan(plan, sources, destinations, frames,
                   [](const TShufflePlan<64>::TWindow* window, std::uint32_t windows, const unsigned char* const* from,
                      unsigned char* to) __attribute__((target("avx512f,avx512bw,avx512vbmi"))) {
                       __m512i chunk = _mm512_setzero_si512();
                       for (const auto* end = window + windows; window != end; ++window) {
                           const __m512i bytes = _mm512_loadu_si512(from[window->source] + window->offset);
                           const __m512i index = _mm512_load_si512(window->index.data());
                           chunk = _mm512_mask_permutexvar_epi8(chunk, window->mask, index, bytes);
                       }
                       _mm512_storeu_si512(to, chunk);
                   });
}

__attribute__((target("ssse3"))) std::size_t ShuffleSsse3(const TShufflePlan<16>& plan, const unsigned char* const* sources,
                                                          unsigned char* const* destinations, std::size_t frames) {
    return RunPlan(plan, sources, destinations, frames,
                   [](const TShufflePlan<16>::TWindow* window, std::uint32_t windows, const unsigned char* const* from,
                      unsigned char* to) __attribute__((target("ssse3"))) {
                       __m128i chunk = _mm_setzero_si128();
                       for (const auto* end = window + windows; window != end; ++window) {
                           const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from[window->source] + window->offset));
                           const __m128i index = _mm_load_si128(reinterpret_cast<const __m128i*>(window->index.data()));
                           chunk = _mm_or_si128(chunk, _mm_shuffle_epi8(bytes, index));
                       }
                       _mm_storeu_si128(reinterpret_cast<__m128i*>(to), chunk);
                   });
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

std::size_t ShuffleThreeByteFrames(TShuffleKernel kernel, TShuffleDirection direction, const unsigned char* const* sources,
                                   unsigned char* const* destinations, std::size_t count, std::size_t frames) {
    if (count < 2 || count > MostShuffledChannels) return 0;
#ifdef TWINLACE_X86_SHUFFLES
    if (kernel == TShuffleKernel::Avx512Vbmi) return ShuffleAvx512Vbmi(PlanFor<64>(direction, count), sources, destinations, frames);
    if (kernel == TShuffleKernel::Ssse3) return ShuffleSsse3(PlanFor<16>(direction, count), sources, destinations, frames);
#else
    (void)kernel, (void)direction, (void)sources, (void)destinations, (void)frames;
#endif
    return 0;
}

}  // namespace twinlace
