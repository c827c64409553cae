#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Every text the wave core hands to a user, in one place.
namespace twinlace::messages {

inline constexpr std::string_view LeftNotPcm = "Left channel not PCM data - aborting";
inline constexpr std::string_view RightNotPcm = "Right channel not PCM data - aborting";
inline constexpr std::string_view LeftNotMono = "Left channel not mono - aborting";
inline constexpr std::string_view RightNotMono = "Right channel not mono - aborting";
inline constexpr std::string_view DifferentRates = "Left and Right channels have different sample rates - aborting";
inline constexpr std::string_view DifferentBlockAlign = "Left and Right have different nBlockAlign values - aborting";
inline constexpr std::string_view DifferentDataSizes = "Left and Right have different data chunk sizes - aborting";
inline constexpr std::string_view DifferentSampleFormats = "Left and Right have different sample formats - aborting";
inline constexpr std::string_view LeftUnsupportedSampleSize = "Left channel has an unsupported sample size - aborting";
inline constexpr std::string_view RightUnsupportedSampleSize = "Right channel has an unsupported sample size - aborting";
inline constexpr std::string_view NoDataChunk = "Left channel has no data chunk - aborting";
inline constexpr std::string_view OutputIsChannel = "Output file is the same as a channel file - aborting";

// A path as messages show it, as it was given: the platform's own bytes on
// POSIX, UTF-8 on Windows (whose paths are UTF-16).
inline std::string ShownPath(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

inline std::string CannotOpen(const std::filesystem::path& path) {
    return "Cannot open file " + ShownPath(path);
}
inline std::string CannotCreate(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot create file " + ShownPath(path) + ": " + std::string(reason);
}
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
inline std::string MetadataNotCarried(std::string_view chunk, std::string_view why) {
    return "Left channel's " + std::string(chunk) + " chunk " + std::string(why) + " - not carried into the stereo file";
}
inline std::string DifferentTimecodes(std::string_view left, std::string_view right) {
    return "Left and Right have different timecodes (Left " + std::string(left) + ", Right " + std::string(right) +
           ") - the stereo file keeps the left one";
}

// Why a batch leaves a file or a pair alone.
inline constexpr std::string_view NoChannelMarker = "no channel marker (.L/.R, _L/_R, -L/-R or \" L\"/\" R\" before .wav)";
inline constexpr std::string_view NoRightPartner = "no right channel file beside it";
inline constexpr std::string_view NoLeftPartner = "no left channel file beside it";
inline constexpr std::string_view AmbiguousPartner = "more than one file for the same channel";
inline std::string SameOutput(const std::filesystem::path& output) {
    return "Another pair would also write " + ShownPath(output) + " - aborting";
}

inline constexpr std::string_view FileEndedEarly = "the file ended early (was it changed while combining?)";

}  // namespace twinlace::messages
