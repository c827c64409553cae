#include "PathText.h"

#include "FileNames.h"

#include <QFile>

namespace twinlace {

std::filesystem::path PathFromText(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    const QByteArray bytes = QFile::encodeName(text);
    return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
#endif
}

QString TextFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return TextFromNativeBytes(path.native());
#endif
}

QString TextFromNativeBytes(const std::string& bytes) {
#ifdef _WIN32
    return QString::fromUtf8(bytes);  // the core shows Windows paths in UTF-8
#else
    return QFile::decodeName(QByteArray::fromStdString(bytes));
#endif
}

QString StereoNameFor(const QString& name) {
    return TextFromPath(MakeStereoName(PathFromText(name)));
}

}  // namespace twinlace
