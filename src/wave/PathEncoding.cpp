/*
 * Converts paths to text and back: POSIX bytes pass through unchanged even when they are not valid
 * UTF-8, while Windows paths become UTF-8.
 */
#include "PathEncoding.h"

#include <type_traits>

namespace twinlace {
namespace {

// POSIX paths are bytes (char); Windows paths are UTF-16 (wchar_t).
constexpr bool BytePaths = std::is_same_v<std::filesystem::path::value_type, char>;

}  // namespace

std::string PathToText(const std::filesystem::path& path) {
    if constexpr (BytePaths) {
        return path.native();
    } else {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }
}

std::filesystem::path TextToPath(std::string_view text) {
    if constexpr (BytePaths) {
        return std::filesystem::path(std::string(text));
    } else {
        // char8_t marks the bytes as UTF-8; plain char would be read in the system's code page.
        return std::filesystem::path(std::u8string(text.begin(), text.end()));
    }
}

}  // namespace twinlace
