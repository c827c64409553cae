#pragma once

#include "ProbeFile.h"
#include "WaveInfo.h"
#include "WaveMetadata.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string_view>

namespace twinlace {

// Called for each chunk of a walk, with its four-character identifier (empty
// for a W64 chunk whose GUID names no RIFF chunk); gives true to end the walk.
using TChunkVisitor = std::function<bool(std::string_view id, const TChunkLocation& chunk)>;

// Walks every chunk of a RIFF, RF64, BW64 or W64 WAVE image once, front to
// back, through a buffer, and hands each to `visit`. Sizes of 0xFFFFFFFF are
// taken from the ds64 chunk. The walk only moves forward and is bounded by
// `streamLength`, so it ends on any input. Gives the container, or nothing
// when the image is no WAVE file (and then visits nothing).
std::optional<TContainer> WalkWaveChunks(std::istream& in, std::int64_t streamLength, const TChunkVisitor& visit);

// ScanWave's one walk, handing every chunk to `alsoVisit` too (its answer is
// not heeded: the walk goes on to the end).
TWaveScan ScanWave(std::istream& in, const TChunkVisitor& alsoVisit);

}  // namespace twinlace
