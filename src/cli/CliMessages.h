#pragma once

#include <twinlace/Messages.h>

#include <filesystem>
#include <string>
#include <string_view>

// The command line's own texts: those that name its options, its batches and
// its runs. The core's are in <twinlace/Messages.h>.
namespace twinlace::cli::words {

using messages::ShownPath;

// An output that exists is replaced only when asked.
inline std::string ExistsUseForce(const std::filesystem::path& output) {
    return ShownPath(output) + " exists - use --force to replace it";
}
// What settles a set whose files tell no layout.
inline constexpr std::string_view NameTheLayout = " - name the layout with --layout";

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

}  // namespace twinlace::cli::words
