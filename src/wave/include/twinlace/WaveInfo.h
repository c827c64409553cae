#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace twinlace {

// How the samples are coded: what the combine copies, and what it refuses.
enum class TSampleCoding : std::uint8_t { Other, Integer, Float };

// The file's outer form: plain RIFF, one of the 64-bit forms with a ds64 chunk,
// or Sony Wave64 (GUIDs for identifiers, 64-bit sizes).
enum class TContainer : std::uint8_t { Riff, Rf64, Bw64, W64 };

// Summary of one WAV file: the first six fields of its "fmt " chunk, where its
// samples are, and how they are coded. All zero (coding Other) when the file is
// no WAVE file or has no fmt chunk (see IsWaveFile).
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
    std::uint32_t dwChannelMask = 0;  // the speakers of an extensible file, in WAVE order; 0 otherwise
    bool Ambisonic = false;           // an extensible file of B-format components (the .amb subtype)
    // What keeps the file's structure from holding, as a phrase after its name
    // ("ends 1000 bytes before its data chunk does"); empty for a sound file.
    std::string Damage = {};

    bool operator==(const TWaveInfo&) const = default;
};

inline constexpr std::int64_t NoDataChunk = -1;

// Whether the probe found a WAVE file with a fmt chunk at all.
inline bool IsWaveFile(const TWaveInfo& info) {
    return info != TWaveInfo{};
}

// Probes a WAV image read through `in`. Never throws for malformed content;
// throws TReadError when the stream fails.
TWaveInfo ReadWaveInfo(std::istream& in);

// Probes the file at `path`; throws TWaveError("Cannot open file <path>")
// when it cannot be opened and "Cannot read file <path>: <reason>" when a read fails.
TWaveInfo ReadWaveInfo(const std::filesystem::path& path);

}  // namespace twinlace
