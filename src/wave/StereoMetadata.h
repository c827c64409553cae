#pragma once

#include "ChannelPairing.h"
#include "StereoHeader.h"
#include "WaveMetadata.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace twinlace {

// One channel file's metadata, and the channel marker its name carries.
struct TChannelMetadata {
    TWaveMetadata chunks;
    std::optional<TChannelSide> marker;
};

// What the stereo file carries of the channel files' metadata, and what the
// user should hear about it.
struct TStereoMetadata {
    std::vector<TChunk> chunks;         // in the order they are written
    std::vector<std::string> warnings;  // shown once the combine is done
};

// The left file's bext, iXML, LIST INFO, markers, loops and cart made right
// for a stereo file, the right file's standing in for each kind the left has
// none of; warnings for chunks left out and what stood in. Channels whose
// timecodes differ are a fact of the audio: that warning comes even when
// nothing is carried (`carry` false).
TStereoMetadata MakeStereoMetadata(const TChannelMetadata& left, const TChannelMetadata& right,
                                   const TStereoFormat& format, bool carry = true);

// The same, read from the two channel files.
TStereoMetadata ReadStereoMetadata(const std::filesystem::path& leftPath, const std::filesystem::path& rightPath,
                                   const TStereoFormat& format, bool carry = true);

}  // namespace twinlace
