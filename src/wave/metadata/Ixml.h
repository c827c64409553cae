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

// The iXML of the mono file of channel `channel` (from 0) split from a file
// of `channels`: every element kept but these. The track list holds that
// channel's own track alone (the one at its INTERLEAVE_INDEX, or at its place
// in a list without them), now at INTERLEAVE_INDEX 1, its NAME, CHANNEL_INDEX
// and FUNCTION kept (`role` only where it states none). FILE_SET names the
// split set (TOTAL_FILES, FAMILY_UID `family`, FILE_SET_INDEX), the file gets
// a FILE_UID of its own, and the BEXT mirror is set from `bext`. Nothing when
// the iXML is no well-formed XML.
std::optional<std::string> ForSplitChannel(std::string_view body, std::size_t channel, std::size_t channels,
                                           const std::string& role, const std::string& family,
                                           std::optional<std::string_view> bext);

// The recorder's track number (CHANNEL_INDEX) that the iXML gives channel
// `channel` (from 0) of a file of `channels`, chosen as ForSplitChannel
// chooses its track; nothing where it gives none.
std::optional<std::string> RecorderTrack(std::string_view body, std::size_t channel, std::size_t channels);

// What an iXML says of the take it belongs to; empty fields where it says nothing.
struct TTake {
    std::string family;      // FILE_SET's FAMILY_UID: the files of one recording
    std::string scene, take;  // SCENE and TAKE
    std::string trackCount;  // TRACK_LIST's TRACK_COUNT
};

// Nothing when the body is no well-formed XML.
std::optional<TTake> TakeOf(std::string_view body);

// The FUNCTION of each track, in the order of the file's channels (by
// INTERLEAVE_INDEX, else as listed); empty when the list is not one track
// per channel, or the body is no well-formed XML.
std::vector<std::string> TrackFunctions(std::string_view body, std::size_t channels);

// An iXML that says nothing yet, for a file whose source had none.
inline constexpr std::string_view EmptyDocument = "<BWFXML><IXML_VERSION>2.10</IXML_VERSION></BWFXML>";

// 128 random bits as 32 hex digits: an identity no other file has.
std::string NewUid();

}  // namespace twinlace::ixml
