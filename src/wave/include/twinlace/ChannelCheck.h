#pragma once

#include "CombineSettings.h"
#include "FileState.h"
#include "WaveInfo.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace twinlace {

// The most channels one combine takes and one split gives.
inline constexpr std::size_t MostChannels = 64;

// A channel file and what the probe found in it.
struct TProbedChannel {
    std::filesystem::path path;
    TWaveInfo info;
    TFileState state = {};  // when it was probed: it must still be so when read
};

// The first reason why the channel files cannot be interleaved, in their
// order, or nothing. A pair's messages say Left and Right, and name the files
// and what differs between them as `names` asks; more channels are named by
// their files ("Right channel b.R.wav is 44100 Hz, Left channel a.L.wav 48000 Hz").
std::optional<std::string> CheckChannels(const std::vector<TProbedChannel>& channels,
                                         TRefusalNames names = TRefusalNames::Sides);

// The same for a pair: the paths serve only to name a file in a message.
std::optional<std::string> CheckChannelPair(const std::filesystem::path& leftPath, const TWaveInfo& left,
                                            const std::filesystem::path& rightPath, const TWaveInfo& right);

// Refuses an output that is one of the channel files (also through another
// name: "./", a symbolic or a hard link), since writing it would destroy it.
std::optional<std::string> CheckOutputPath(const std::filesystem::path& output,
                                           const std::vector<TProbedChannel>& channels);

// The first reason why an interleaved file of two or more channels cannot
// be split into mono files, or nothing; messages name the file.
std::optional<std::string> CheckInterleaved(const std::filesystem::path& path, const TWaveInfo& info);

// Refuses a file (that CheckInterleaved let pass) whose samples would not
// come through whole: it holds none, or bytes past its last whole frame.
std::optional<std::string> CheckWholeFrames(const std::filesystem::path& path, const TWaveInfo& info);

}  // namespace twinlace
