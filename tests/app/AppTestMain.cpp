// The window tests need one QApplication for the whole run. They run on Qt's
// offscreen platform unless another is asked for (to watch them under Xvfb),
// with a home of their own: what Qt and its dialogs remember (QtProject.conf,
// the runtime folder) goes there and is removed at the end, never into the
// user's home or /tmp.
#include "TempDir.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const twinlace::test::TTempDir home;
    for (const auto& [variable, folder] : {std::pair{"HOME", ""}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                                           {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"}}) {
        const std::filesystem::path path = home / folder;
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        qputenv(variable, QByteArray::fromStdString(path.string()));
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
