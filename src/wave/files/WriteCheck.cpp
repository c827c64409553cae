#include "WriteCheck.h"

#include "FileSystem.h"
#include "HeldFolder.h"

namespace twinlace {

namespace fs = std::filesystem;

std::error_code CheckCanCreate(const fs::path& named) {
    const fs::path file = SystemPath(named);
    fs::path folder = fs::absolute(file).parent_path();
    std::error_code error;
    while (!fs::exists(fs::symlink_status(folder, error)) && folder.has_relative_path()) folder = folder.parent_path();
    if (!fs::is_directory(folder, error)) return std::make_error_code(std::errc::not_a_directory);
    if (const auto denied = platform::CheckCanWriteIn(folder)) return denied;
    if (file.filename().native().size() > platform::LongestName(folder)) return std::make_error_code(std::errc::filename_too_long);
    return {};
}

}  // namespace twinlace
