#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Paths and their text, in one place: a path's own bytes on POSIX, where a
// file name may be any bytes; UTF-8 for the UTF-16 paths of Windows.
namespace twinlace {

// A path as text: as given, for messages and names shown to a person.
std::string PathToText(const std::filesystem::path& path);

// The path that a text (a command-line argument, a message's path) names.
std::filesystem::path TextToPath(std::string_view text);

}  // namespace twinlace
