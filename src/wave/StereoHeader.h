#pragma once

#include "Chunk.h"
#include "WaveInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace twinlace {

// The shape of the stereo file made from a pair that passed CheckChannelPair.
struct TStereoFormat {
    TSampleCoding coding = TSampleCoding::Integer;
    bool extensible = false;        // either input was extensible, so the output is too
    std::uint32_t sampleRate = 0;   // frames per second
    std::uint16_t sampleBytes = 0;  // one sample of one channel
    std::uint16_t bitsPerSample = 0;  // the wider input's; the container size when extensible
    std::uint16_t validBits = 0;      // the wider input's
    std::int64_t frames = 0;

    std::uint64_t DataBytes() const;  // the interleaved samples
};

TStereoFormat StereoFormatOf(const TWaveInfo& left, const TWaveInfo& right);

// The most a RIFF size field can state; a larger file becomes RF64.
inline constexpr std::uint64_t LargestRiffSize = 0xFFFFFFFF;

// Everything in front of the interleaved samples: RIFF, fmt (plain, float or
// extensible), fact for float, the `extra` chunks (metadata, each padded to an
// even size), and the data chunk's header. Two plain PCM inputs and no extra
// chunk give the canonical 44 bytes. A file whose RIFF size would pass
// `largestRiffSize` (lowered only by tests) is written as RF64 with its final
// ds64 at once, since every size is known before the first sample.
std::vector<unsigned char> MakeStereoHeader(const TStereoFormat& format, const std::vector<TChunk>& extra = {},
                                            std::uint64_t largestRiffSize = LargestRiffSize);

}  // namespace twinlace
