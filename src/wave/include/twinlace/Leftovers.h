#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The stand-in files a writer leaves only when it is killed on a file system
// without anonymous files, and how a later run clears them away.
namespace twinlace {

// The name of a writer's stand-in: hidden, and short whatever the target's
// name, so it fits every name limit (".twl" and `number` in 8 hex digits, ".tmp").
std::string StandInName(std::uint32_t number);

// Whether `path` names one of the writer's stand-ins.
bool IsStandInName(const std::filesystem::path& path);

// Whether `path` is a stand-in older than a day that no writer holds any
// more: one that RemoveAbandonedStandIn removes.
bool IsAbandonedStandIn(const std::filesystem::path& path);

// Removes the stand-in `path` if it is older than a day and no writer holds
// it any more; whether it did.
bool RemoveAbandonedStandIn(const std::filesystem::path& path);

}  // namespace twinlace
