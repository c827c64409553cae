#pragma once

#include "ProbeFile.h"
#include "WaveMetadata.h"

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twinlace {

// Chunks that hold for the combined file unchanged (cue offsets and loops count frames).
inline constexpr std::array<std::string_view, 6> CopiedKinds = {"cue", "LIST adtl", "smpl", "inst", "acid", "cart"};

// Takes the metadata chunks of one walk, one at a time (see WalkWaveChunks).
class TMetadataCollector {
public:
    TMetadataCollector(std::istream& in, std::int64_t streamLength) : in_(in), length_(streamLength) {}
    void Visit(std::string_view id, const TChunkLocation& chunk);
    TWaveMetadata Take() { return std::move(metadata_); }

private:
    std::optional<std::string> ReadBody(const std::string& kind, const TChunkLocation& chunk);
    bool FirstOf(const std::string& kind);

    std::istream& in_;
    std::int64_t length_;
    TWaveMetadata metadata_;
    std::vector<std::string> seen_;
};

}  // namespace twinlace
