#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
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
    std::vector<std::pair<std::string, TChunkRefusal>> refused;  // identifier, why

    bool operator==(const TWaveMetadata&) const = default;
};

// The first bext, iXML and LIST INFO chunks of a WAV image. Never throws for
// malformed content; throws TReadError when the stream fails.
TWaveMetadata ReadWaveMetadata(std::istream& in);

// The same for the file at `path`; throws TWaveError when it cannot be opened or read.
TWaveMetadata ReadWaveMetadata(const std::filesystem::path& path);

}  // namespace twinlace
