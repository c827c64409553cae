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

// Paths are shown as they were given, in the platform's native form.
inline std::string CannotOpen(const std::filesystem::path& path) {
    return "Cannot open file " + path.string();
}
inline std::string CannotCreate(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot create file " + path.string() + ": " + std::string(reason);
}
inline std::string CannotRead(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot read file " + path.string() + ": " + std::string(reason);
}
inline std::string CannotWrite(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot write file " + path.string() + ": " + std::string(reason);
}
inline std::string NotARegularFile(const std::filesystem::path& path) {
    return "Cannot replace " + path.string() + ": it is not a regular file";
}

inline constexpr std::string_view FileEndedEarly = "the file ended early (was it changed while combining?)";

}  // namespace twinlace::messages
