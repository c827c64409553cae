#include "PathText.h"

#include <twinlace/FileNames.h>
#include <twinlace/PathEncoding.h>

#include <QFile>

#include <type_traits>

namespace twinlace {
namespace {

// POSIX file names are bytes, which go through QFile's codec, the one Qt's
// dialogs and drops use; Windows names are UTF-16, which the core shows in UTF-8.
constexpr bool BytePaths = std::is_same_v<std::filesystem::path::value_type, char>;

}  // namespace

std::filesystem::path PathFromText(const QString& text) {
    const QByteArray bytes = BytePaths ? QFile::encodeName(text) : text.toUtf8();
    return TextToPath(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString TextFromPath(const std::filesystem::path& path) {
    return TextFromNativeBytes(PathToText(path));
}

QString TextFromNativeBytes(const std::string& bytes) {
    const QByteArray text = QByteArray::fromStdString(bytes);
    return BytePaths ? QFile::decodeName(text) : QString::fromUtf8(text);
}

QString StereoNameFor(const QString& name) {
    return TextFromPath(MakeStereoName(PathFromText(name)));
}

}  // namespace twinlace
