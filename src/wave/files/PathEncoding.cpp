#include "PathEncoding.h"

#include <type_traits>

namespace twinlace {
namespace {

// POSIX paths are bytes (char), kept as they are; Windows paths are UTF-16
// (wchar_t), converted. A template, so that only the platform's branch is built.
template <typename TPath>
std::string TextOf(const TPath& path) {
    if constexpr (std::is_same_v<typename TPath::value_type, char>) {
        return path.native();
    } else {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }
}

template <typename TPath>
TPath PathOf(std::string_view text) {
    if constexpr (std::is_same_v<typename TPath::value_type, char>) {
        return TPath(std::string(text));
    } else {
        return TPath(std::u8string(text.begin(), text.end()));
    }
}

}  // namespace

std::string PathToText(const std::filesystem::path& path) {
    return TextOf(path);
}

std::filesystem::path TextToPath(std::string_view text) {
    return PathOf<std::filesystem::path>(text);
}

}  // namespace twinlace
