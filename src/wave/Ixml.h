#pragma once

#include "ChannelPairing.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The production-sound "iXML" chunk.
namespace twinlace::ixml {

// One channel file's iXML, and the channel marker its name carries (which
// tells its own track in a list copied from a polyphonic take).
struct TSource {
    std::optional<std::string_view> body;
    std::optional<TChannelSide> marker;
};

struct TStereo {
    std::string body;
    std::vector<std::string> warnings;  // tracks that could not be told apart
};

// The iXML of the stereo file: the left file's (the right's when the left has
// none), every element kept but these. The track list names two tracks, each
// channel's own with its fields, its CHANNEL_INDEX and its FUNCTION (LEFT or
// RIGHT only where it states none), at INTERLEAVE_INDEX 1 and 2. FILE_SET is
// removed, a FILE_UID renewed, and the BEXT mirror set from `stereoBext`.
// Whitespace padding is kept up to the source's size. Nothing when that iXML
// is no well-formed XML.
std::optional<TStereo> ForStereo(const TSource& left, const TSource& right, std::optional<std::string_view> stereoBext);

}  // namespace twinlace::ixml
