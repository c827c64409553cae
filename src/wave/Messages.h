/*
 * Builds the user-facing texts: fixed wording as string_view constants over literals, and
 * functions that splice channel names, paths, counts and reasons into a new std::string. A channel
 * argument is a capitalised word such as "Left", to which the functions add " channel". Some
 * constants are fragments that a function completes, so their wording has to fit the sentence
 * around them. Paths go through ShownPath, which gives them the same form throughout.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Every text the wave core hands to a user, in one place.
namespace twinlace::messages {

// Where a text exists as a Left and a Right constant, a change of wording has to be made in both.
inline constexpr std::string_view LeftNotWav = "Left channel is not a WAV file - aborting";
inline constexpr std::string_view RightNotWav = "Right channel is not a WAV file - aborting";
inline constexpr std::string_view LeftNotPcm = "Left channel not PCM data - aborting";
inline constexpr std::string_view RightNotPcm = "Right channel not PCM data - aborting";
inline constexpr std::string_view LeftNotMono = "Left channel not mono - aborting";
inline constexpr std::string_view RightNotMono = "Right channel not mono - aborting";
inline constexpr std::string_view LeftRateZero = "Left channel has a sample rate of 0 - aborting";
inline constexpr std::string_view RightRateZero = "Right channel has a sample rate of 0 - aborting";
inline constexpr std::string_view DifferentRates = "Left and Right channels have different sample rates - aborting";
inline constexpr std::string_view DifferentBlockAlign = "Left and Right have different nBlockAlign values - aborting";
inline constexpr std::string_view DifferentDataSizes = "Left and Right have different data chunk sizes - aborting";
inline constexpr std::string_view DifferentSampleFormats = "Left and Right have different sample formats - aborting";
inline constexpr std::string_view LeftUnsupportedSampleSize = "Left channel has an unsupported sample size - aborting";
inline constexpr std::string_view RightUnsupportedSampleSize = "Right channel has an unsupported sample size - aborting";
inline constexpr std::string_view LeftNoDataChunk = "Left channel has no data chunk - aborting";
inline constexpr std::string_view RightNoDataChunk = "Right channel has no data chunk - aborting";
inline constexpr std::string_view OutputIsChannel = "Output file is the same as a channel file - aborting";

// A path as messages show it, as it was given: the platform's own bytes on
// POSIX, UTF-8 on Windows (whose paths are UTF-16).
inline std::string ShownPath(const std::filesystem::path& path) {
#ifdef _WIN32
    // In C++20 u8string gives char8_t, which does not convert to std::string; copying by iterator
    // keeps the UTF-8 bytes as they are.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

// A channel whose frames are not as wide as its samples say: every reader
// takes the samples' width, so copying blocks would scramble the channel.
inline std::string BlockAlignDisagrees(std::string_view channel, const std::filesystem::path& path,
                                       unsigned blockAlign, int bits, unsigned expected) {
    // With blockAlign 4, bits 24 and expected 3 this reads "Left channel a.wav has nBlockAlign 4,
    // but its 24-bit samples take 3 bytes - aborting".
    return std::string(channel) + " channel " + ShownPath(path) + " has nBlockAlign " + std::to_string(blockAlign) +
           ", but its " + std::to_string(bits) + "-bit samples take " + std::to_string(expected) + " bytes - aborting";
}

inline std::string CannotOpen(const std::filesystem::path& path) {
    return "Cannot open file " + ShownPath(path);
}
inline std::string CannotCreate(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot create file " + ShownPath(path) + ": " + std::string(reason);
}
// The reason follows a colon, so it can be a system text from strerror or a fragment such as
// FileEndedEarly.
inline std::string CannotRead(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot read file " + ShownPath(path) + ": " + std::string(reason);
}
inline std::string CannotWrite(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot write file " + ShownPath(path) + ": " + std::string(reason);
}
inline std::string NotARegularFile(const std::filesystem::path& path) {
    return "Cannot replace " + ShownPath(path) + ": it is not a regular file";
}

// Metadata that does not travel into the stereo file, and channels out of step.
inline constexpr std::string_view TooLarge = "is larger than 1 MiB";
inline constexpr std::string_view PastEnd = "runs past the end of the file";
inline constexpr std::string_view Malformed = "is malformed";
// `why` is the predicate of the sentence and must start with its verb: "Left", "bext" and
// Malformed give "Left channel's bext chunk is malformed - not carried into the stereo file".
inline std::string MetadataNotCarried(std::string_view channel, std::string_view chunk, std::string_view why) {
    return std::string(channel) + " channel's " + std::string(chunk) + " chunk " + std::string(why) +
           " - not carried into the stereo file";
}
// Blames the channel's track rather than its chunk, for the case where the stereo iXML would fit
// without that track.
inline std::string IxmlTracksTooLarge(std::string_view channel) {
    return std::string(channel) + " channel's iXML track makes the stereo iXML larger than 1 MiB - not carried into the stereo file";
}

// "a, b" from a list of chunk kinds.
inline std::string KindList(const std::vector<std::string>& kinds) {
    std::string text;
    // The still empty text marks the first kind, which gets no separator: {"bext", "iXML"} gives
    // "bext, iXML", and an empty list gives an empty string.
    for (const auto& kind : kinds) text += (text.empty() ? "" : ", ") + kind;
    return text;
}
inline std::string ChunksNotCarried(std::string_view channel, const std::vector<std::string>& kinds) {
    // One kind takes "chunk is", two or more take "chunks are". An empty list would leave a gap in
    // the sentence, so TStereoMetadataBuilder tests for it before calling.
    return std::string(channel) + " channel's " + KindList(kinds) + (kinds.size() == 1 ? " chunk is" : " chunks are") +
           " not carried into the stereo file";
}
inline std::string TakenFromRight(const std::vector<std::string>& kinds) {
    return "Left channel has no " + KindList(kinds) + " - the stereo file takes the Right channel's";
}
inline std::string IxmlTrackNotKnown(std::string_view channel, std::size_t tracks) {
    return std::string(channel) + " channel's iXML lists " + std::to_string(tracks) +
           " tracks - its track name is not carried";
}

// Which timecode the stereo file keeps when the channels' differ.
enum class TKeptTimecode { Left, Right, None };
// `rightLaterBy` is Right minus Left in samples; its sign picks "earlier" or "later". The two
// timecodes arrive already formatted. Zero would read "0 samples later", but CompareTimecodes
// returns before calling this for equal times.
inline std::string DifferentTimecodes(std::string_view left, std::string_view right, std::int64_t rightLaterBy,
                                      TKeptTimecode kept) {
    // The magnitude is taken in unsigned arithmetic, because negating the lowest int64 value would
    // overflow. -48000 gives 48000, and the lowest value gives 2^63.
    const std::uint64_t samples = rightLaterBy < 0 ? 0 - static_cast<std::uint64_t>(rightLaterBy)
                                                   : static_cast<std::uint64_t>(rightLaterBy);
    const std::string offset = std::to_string(samples) + (samples == 1 ? " sample " : " samples ") +
                               (rightLaterBy < 0 ? "earlier" : "later");
    // None is the fall-through case, so a new enumerator would be reported as no timecode until it
    // gets a branch here.
    const char* keeps = kept == TKeptTimecode::Left    ? "the stereo file keeps the left one"
                        : kept == TKeptTimecode::Right ? "the stereo file keeps the right one"
                                                       : "the stereo file has no timecode";
    return "Left and Right have different timecodes (Left " + std::string(left) + ", Right " + std::string(right) +
           ", Right is " + offset + ") - " + keeps;
}

// Why a batch leaves a file or a pair alone.
inline constexpr std::string_view NoChannelMarker = "no channel marker (.L/.R, _L/_R, -L/-R or \" L\"/\" R\" before .wav)";
// These reasons name no file, so whatever shows them has to say which file is meant.
inline constexpr std::string_view NoRightPartner = "no right channel file beside it";
inline constexpr std::string_view NoLeftPartner = "no left channel file beside it";
inline constexpr std::string_view AmbiguousPartner = "more than one file for the same channel";
inline std::string SameOutput(const std::filesystem::path& output) {
    return "Another pair would also write " + ShownPath(output) + " - aborting";
}

// TMappedFile::Open passes this as CannotRead's reason when the file is shorter than the range
// asked for.
inline constexpr std::string_view FileEndedEarly = "the file ended early (was it changed while combining?)";

}  // namespace twinlace::messages
