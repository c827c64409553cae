#pragma once

#include "Chunk.h"
#include "FileState.h"
#include "WaveInfo.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twinlace {

// The most bytes a metadata chunk may hold to be carried: real ones hold a few
// KiB, and a hostile file must not make the output much larger than its samples.
inline constexpr std::uint64_t LargestMetadataChunkBytes = 1024 * 1024;

// Why a metadata chunk that a file holds is not taken.
enum class TChunkRefusal : std::uint8_t { TooLarge, PastEndOfFile };

// The bodies of the chunks that carry a recording's metadata, as the file holds them.
struct TWaveMetadata {
    std::optional<std::string> bext;      // Broadcast Wave: description, origin, timecode
    std::optional<std::string> ixml;      // production sound XML
    std::optional<std::string> listInfo;  // the LIST chunk of type INFO, type included
    std::vector<std::pair<std::string, TChunkRefusal>> refused;  // kind (see ChunkKind), why
    // Markers, loops and cart data, true in any file of the same frames as
    // they are: the first cue, LIST adtl, smpl, inst, acid and cart, in file order.
    std::vector<TChunk> copied;
    std::vector<std::string> leftOut;  // kinds of the other chunks that say something, in file order

    bool operator==(const TWaveMetadata&) const = default;
};

// A chunk's kind as users read it: "bext", "cue", "LIST adtl".
std::string ChunkKind(std::string_view id, std::string_view body);

// What one walk over a WAV image tells: its summary and its metadata.
struct TWaveScan {
    TWaveInfo info;
    TWaveMetadata metadata;
    TFileState file;  // as the walk left it, when a file was walked
};

// Never throws for malformed content; throws TReadError when the stream fails.
TWaveScan ScanWave(std::istream& in);

// The file at `path`; throws TWaveError when it cannot be opened or read.
TWaveScan ScanWave(const std::filesystem::path& path);

// The metadata alone, of a stream or a file, as ScanWave finds it.
TWaveMetadata ReadWaveMetadata(std::istream& in);
TWaveMetadata ReadWaveMetadata(const std::filesystem::path& path);

}  // namespace twinlace
