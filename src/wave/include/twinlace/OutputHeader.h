#pragma once

#include "Chunk.h"
#include "WaveInfo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twinlace {

// The shape of the file made from channel files that passed CheckChannels.
struct TOutputFormat {
    TSampleCoding coding = TSampleCoding::Integer;
    bool extensible = false;        // an input was extensible, or there are more than two channels
    std::uint32_t sampleRate = 0;   // frames per second
    std::uint16_t sampleBytes = 0;  // one sample of one channel
    std::uint16_t bitsPerSample = 0;  // the widest input's; the container size when extensible
    std::uint16_t validBits = 0;      // the widest input's
    std::int64_t frames = 0;
    std::uint16_t channels = 2;
    std::uint32_t channelMask = 0x3;  // speakers in WAVE order, written when extensible
    bool ambisonic = false;           // B-format components, named so by the subtype (with mask 0)

    std::uint64_t DataBytes() const;  // the interleaved samples
    // The samples and the pad byte that follows an odd count of them, as the
    // RIFF (or ds64) size counts them.
    std::uint64_t PaddedDataBytes() const;
    std::uint32_t FrameBytes() const;  // one sample of every channel
};

// The format of the file interleaving `channels`, in their order; `channelMask`
// names their speakers (0 for none), and more than two make it extensible.
TOutputFormat OutputFormatOf(const std::vector<TWaveInfo>& channels, std::uint32_t channelMask);

// The most a RIFF size field can state (0xFFFFFFFF says "see ds64"); a larger
// file becomes RF64.
inline constexpr std::uint64_t LargestRiffSize = 0xFFFFFFFE;

// What follows an odd count of sample bytes, so the data chunk ends on an even byte.
inline constexpr unsigned char DataPadByte = 0;

// Everything in front of the interleaved samples: RIFF, fmt (plain, float or
// extensible), fact for float, the `extra` chunks (metadata, each padded to an
// even size), and the data chunk's header. Two plain PCM inputs and no extra
// chunk give the canonical 44 bytes of a stereo file. The RIFF size counts the
// pad byte that the writer puts after an odd count of sample bytes. A file whose RIFF size would pass
// `largestRiffSize` (lowered only by tests) is written as RF64 with its final
// ds64 at once, since every size is known before the first sample.
std::vector<unsigned char> MakeOutputHeader(const TOutputFormat& format, const std::vector<TChunk>& extra = {},
                                            std::uint64_t largestRiffSize = LargestRiffSize);

// The identifier of the chunk that holds the MD5 of the samples.
inline constexpr std::string_view Md5ChunkId = "MD5 ";

// A place in the header that is known only once every sample has gone by,
// and what fills it: the MD5 digest's 16 bytes in an `MD5 ` chunk, the five
// loudness fields (10 bytes) of a bext chunk of version 2 or later.
enum class TSlotName { Md5Digest, BextLoudness };
struct THeaderSlot {
    TSlotName name;
    std::size_t at = 0;  // from the file's first byte
    std::size_t bytes = 0;
};

// A header as MakeOutputHeader makes it, and the slots it holds, each found
// by its chunk's id (the first chunk of each).
struct TOutputHeader {
    std::vector<unsigned char> bytes;
    std::vector<THeaderSlot> namedSlots;
    TContainer container = TContainer::Riff;
};
TOutputHeader LayOutHeader(const TOutputFormat& format, const std::vector<TChunk>& extra,
                           std::uint64_t largestRiffSize = LargestRiffSize);

}  // namespace twinlace
