#pragma once

#include <twinlace/Messages.h>

#include <filesystem>
#include <string>
#include <string_view>

// A batch's own texts, whichever face runs it. The core's are in <twinlace/Messages.h>.
namespace twinlace::batch::words {

using messages::ShownPath;

// An output that exists is replaced only when asked, in the way `howToReplace` says.
inline std::string Exists(const std::filesystem::path& output, std::string_view howToReplace) {
    return ShownPath(output) + " exists - " + std::string(howToReplace);
}
inline std::string NotSettled(const std::filesystem::path& file, std::int64_t secondsAgo, std::uint64_t settle) {
    return ShownPath(file) + " changed " + std::to_string(secondsAgo) + " s ago - left for a later run (--settle " +
           std::to_string(settle) + ")";
}
// A second run over the same files leaves an item to the run that has it.
inline std::string InUseElsewhere(const std::filesystem::path& file) {
    return ShownPath(file) + " is being worked on by another run - left to it";
}
inline std::string OutputIsLink(const std::filesystem::path& output) {
    return ShownPath(output) + " is a symbolic link - a batch never writes through one";
}
inline std::string CannotReadFolder(const std::filesystem::path& folder, std::string_view reason) {
    return "Cannot read folder " + ShownPath(folder) + ": " + std::string(reason);
}
inline std::string CannotCreateFolder(const std::filesystem::path& folder, std::string_view reason) {
    return "Cannot create folder " + ShownPath(folder) + ": " + std::string(reason);
}
inline std::string SameSplitOutput(const std::filesystem::path& output) {
    return "Another file split in this run would also write " + ShownPath(output) + " - aborting";
}
inline std::string FolderChanged(const std::filesystem::path& folder) {
    return ShownPath(folder) + " changed during the run";
}
inline std::string PartOfSplitDiffers(const std::filesystem::path& folder, const std::filesystem::path& part) {
    return ShownPath(folder) + " holds part of a split (" + ShownPath(part.filename()) + ") that does not match";
}

}  // namespace twinlace::batch::words
