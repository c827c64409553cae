#include "WriteCheck.h"

#include "FileSystem.h"

namespace twinlace {

namespace fs = std::filesystem;

std::error_code CheckCanCreate(const fs::path& named) {
    TPlace folder = FolderOf(PlaceOf(named));
    std::error_code error;
    // A folder still to be made: the nearest one that is there, by its name (none of a run's is held).
    if (!folder.folder) {
        fs::path path = fs::absolute(named).parent_path();
        while (!fs::exists(fs::symlink_status(path, error)) && path.has_relative_path()) path = path.parent_path();
        folder = {nullptr, path};
    }
    if (!fs::is_directory(platform::Status(folder, true, error))) return std::make_error_code(std::errc::not_a_directory);
    if (const auto denied = platform::CheckCanWriteIn(folder)) return denied;
    if (named.filename().native().size() > platform::LongestName(folder)) return std::make_error_code(std::errc::filename_too_long);
    return {};
}

}  // namespace twinlace
