#pragma once

#include <filesystem>

// The stand-in files a writer leaves only when it is killed on a file system
// without anonymous files, and how a later run clears them away.
namespace twinlace {

// Whether `path` names one of the writer's stand-ins (".twl" and 8 hex digits, ".tmp").
bool IsStandInName(const std::filesystem::path& path);

// Removes the stand-in `path` if it is older than a day and no writer holds
// it any more; whether it did.
bool RemoveAbandonedStandIn(const std::filesystem::path& path);

}  // namespace twinlace
