#pragma once

#include <QString>

#include <filesystem>
#include <string>

// The one place where the window's texts and the core's paths meet. On POSIX
// the bytes of a file name go through QFile's codec, the one Qt's dialogs and
// drops use, so a name reaches the file system as Qt itself would pass it.
namespace twinlace {

std::filesystem::path PathFromText(const QString& text);
QString TextFromPath(const std::filesystem::path& path);
// Bytes in the platform's 8-bit form, such as a core message quoting a path.
QString TextFromNativeBytes(const std::string& bytes);

// The default output name for a channel file named `name` (see MakeStereoName).
QString StereoNameFor(const QString& name);

}  // namespace twinlace
