#pragma once


#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The production-sound "iXML" chunk.
namespace twinlace::ixml {

// One channel file's iXML, the channel marker its name carries (which tells
// its own track in a list copied from a polyphonic take), and how messages name it.
struct TSource {
    std::optional<std::string_view> body;
    std::optional<std::string> marker;
    std::string subject;  // "Left channel"
};

struct TCombined {
    std::string body;
    std::vector<std::string> warnings;  // tracks that could not be told apart
};

// The iXML of the combined file, made from `channels[base]`'s: every element
// kept but these. The track list names one track per channel, each channel's
// own with its fields, its CHANNEL_INDEX and its FUNCTION (`roles[i]` only
// where it states none), at INTERLEAVE_INDEX 1, 2, ... FILE_SET is removed, a
// FILE_UID renewed, and the BEXT mirror set from `bext`. Whitespace padding is
// kept up to the source's size. Nothing when that iXML is no well-formed XML.
std::optional<TCombined> ForChannels(const std::vector<TSource>& channels, std::size_t base,
                                     const std::vector<std::string>& roles, std::optional<std::string_view> bext);

}  // namespace twinlace::ixml
