#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twinlace {

// How the samples are coded: what the combine copies, and what it refuses.
enum class TSampleCoding : std::uint8_t { Other, Integer, Float };

// The file's outer form: plain RIFF, or one of the 64-bit forms with a ds64 chunk.
enum class TContainer : std::uint8_t { Riff, Rf64, Bw64 };

// Summary of one WAV file: the first six fields of its "fmt " chunk, where its
// samples are, and how they are coded. All zero (coding Other) when the file is
// no RIFF WAVE or has no fmt chunk.
struct TWaveInfo {
    std::uint16_t wFormatTag = 0;
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;   // frames per second
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;      // bytes per frame
    std::int16_t wBitsPerSample = 0;    // bits per sample; the container size in extensible files
    std::int64_t DataPosition = 0;      // byte offset of the data chunk's body; -1 when absent
    std::int64_t DataSize = 0;          // bytes of samples the file really holds; -1 when absent
    TSampleCoding Coding = TSampleCoding::Other;
    std::uint16_t wValidBitsPerSample = 0;  // bits of each sample that carry sound
    TContainer Container = TContainer::Riff;

    bool operator==(const TWaveInfo&) const = default;
};

inline constexpr std::int64_t NoDataChunk = -1;

struct TChunkLocation {
    std::int64_t position;  // byte offset of the chunk's body
    std::uint64_t size;     // bytes, as the size field (or, behind 0xFFFFFFFF, ds64) states them
};

// The 64-bit sizes of an RF64 or BW64 file's ds64 chunk: a chunk whose 32-bit
// size field holds 0xFFFFFFFF takes its size from here.
struct TLargeChunkSizes {
    std::optional<std::uint64_t> data;
    std::vector<std::pair<std::string, std::uint64_t>> others;  // identifier, bytes

    std::optional<std::uint64_t> SizeOf(std::string_view id) const;
};

// What an RF64 or BW64 image's ds64 chunk says; nothing for plain RIFF.
TLargeChunkSizes ReadLargeChunkSizes(std::istream& in, std::int64_t streamLength);

// Walks the chunks behind "WAVE" from the first one and hands each to `stop`
// (its identifier, where it is) until `stop` says yes; gives that chunk, or
// nothing. The walk only moves forward and is bounded by `streamLength`, so it
// ends on any input.
using TChunkTest = std::function<bool(std::string_view id, const TChunkLocation& chunk)>;
std::optional<TChunkLocation> WalkChunks(std::istream& in, std::int64_t streamLength,
                                         const TLargeChunkSizes& largeSizes, const TChunkTest& stop);

// The first chunk whose identifier is exactly `id` (four characters), or nothing.
std::optional<TChunkLocation> FindChunk(std::istream& in, std::int64_t streamLength, std::string_view id,
                                        const TLargeChunkSizes& largeSizes = {});

// Reads up to `count` bytes at `offset`; gives how many arrived, fewer only at
// the end of the stream. A seek or read that fails throws TReadError.
std::size_t ReadAt(std::istream& in, std::int64_t offset, unsigned char* into, std::size_t count);

// The length of the stream, in bytes; throws TReadError when it cannot be told.
std::int64_t StreamLength(std::istream& in);

// The file at `path` opened for the probe; throws TWaveError("Cannot open file
// <path>") for a missing file and for anything but a regular file.
std::ifstream OpenForProbing(const std::filesystem::path& path);

// Probes a WAV image read through `in`. Never throws for malformed content;
// throws TReadError when the stream fails.
TWaveInfo ReadWaveInfo(std::istream& in);

// Probes the file at `path`; throws TWaveError("Cannot open file <path>")
// when it cannot be opened and "Cannot read file <path>: <reason>" when a read fails.
TWaveInfo ReadWaveInfo(const std::filesystem::path& path);

}  // namespace twinlace
