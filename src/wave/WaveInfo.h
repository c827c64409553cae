#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace twinlace {

// Summary of one WAV file: the first six fields of its "fmt " chunk and where
// its samples are. All zero when the file is no RIFF WAVE or has no fmt chunk.
struct TWaveInfo {
    std::uint16_t wFormatTag = 0;
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;   // frames per second
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;      // bytes per frame
    std::int16_t wBitsPerSample = 0;
    std::int64_t DataPosition = 0;      // byte offset of the data chunk's body; -1 when absent
    std::int64_t DataSize = 0;          // bytes of samples the file really holds; -1 when absent

    bool operator==(const TWaveInfo&) const = default;
};

inline constexpr std::int64_t NoDataChunk = -1;

struct TChunkLocation {
    std::int64_t position;  // byte offset of the chunk's body
    std::uint32_t size;     // the chunk's size field as stored, in bytes
};

// Walks the chunks behind "WAVE" from the first one and gives the first chunk
// whose identifier is exactly `id` (four characters), or nothing. The walk only
// moves forward and is bounded by `streamLength`, so it ends on any input.
std::optional<TChunkLocation> FindChunk(std::istream& in, std::int64_t streamLength, std::string_view id);

// Probes a WAV image read through `in`. Never throws for malformed content.
TWaveInfo ReadWaveInfo(std::istream& in);

// Probes the file at `path`; throws TWaveError("Cannot open file <path>")
// when it cannot be opened.
TWaveInfo ReadWaveInfo(const std::filesystem::path& path);

}  // namespace twinlace
