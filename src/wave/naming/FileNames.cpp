#include "FileNames.h"

namespace twinlace {
namespace {

using String = std::filesystem::path::string_type;
using Char = std::filesystem::path::value_type;

// Windows takes either slash, and a drive's colon, as the end of a folder.
constexpr bool WindowsPaths = std::filesystem::path::preferred_separator == Char('\\');
constexpr Char WindowsSeparators[] = {'\\', '/', ':', '\0'};
constexpr Char PosixSeparators[] = {'/', '\0'};
constexpr const Char* Separators = WindowsPaths ? WindowsSeparators : PosixSeparators;

// Offset at which the file-name part begins.
String::size_type FileNameStart(const String& text) {
    const auto separator = text.find_last_of(Separators);
    return separator == String::npos ? 0 : separator + 1;
}

// Offset of the extension's dot, or the text's length when there is none.
String::size_type ExtensionStart(const String& text) {
    const auto dot = text.rfind(Char('.'));
    return dot == String::npos || dot < FileNameStart(text) ? text.size() : dot;
}

String Literal(const char* ascii) {
    return String(ascii, ascii + std::char_traits<char>::length(ascii));
}

}  // namespace

String FileNamePart(const std::filesystem::path& path) {
    const String& text = path.native();
    return text.substr(FileNameStart(text));
}

String ExtractExtension(const std::filesystem::path& path) {
    const String& text = path.native();
    return text.substr(ExtensionStart(text));
}

std::filesystem::path MakeStereoName(const std::filesystem::path& path) {
    String stem = path.native();
    stem.erase(ExtensionStart(stem));
    stem.erase(ExtensionStart(stem));
    return stem + Literal(".stereo.wav");
}

bool HasChannelSuffix(const std::filesystem::path& path, const std::filesystem::path& suffix) {
    return FileNamePart(path).ends_with(suffix.native());
}

bool HasWavName(const std::filesystem::path& path) {
    String extension = ExtractExtension(path);
    for (auto& c : extension) c = c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
    return extension == Literal(".wav");
}

}  // namespace twinlace
