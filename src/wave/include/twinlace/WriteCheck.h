#pragma once

#include <filesystem>
#include <system_error>

namespace twinlace {

// What can be known about writing `file` without writing anything: its
// folder (or, for a folder still to be made, the nearest one that exists) is
// a folder this process may write in, and the name fits its file system.
// The reason it cannot, or no error.
std::error_code CheckCanCreate(const std::filesystem::path& file);

}  // namespace twinlace
