// A logout or `kill` during a combine in the real window program: the combine
// stops and removes what it made, on both ways of writing, and the window ends.
#include "FileSizeLimit.h"
#include "TempDir.h"
#include "WavBytes.h"
#include "Writing.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// Spawns the window program on two large sparse WAV inputs, signals it while it is writing, and
// checks how it ended and what it left. The folder listing taken before the first run is the
// baseline for every round, so each round must restore the folder for the next one to start clean.
// The child gets this process's environment with its home, XDG folders and Qt platform replaced,
// so it needs no display and no user settings.
extern char** environ;

namespace twinlace::test {
namespace {

namespace fs = std::filesystem;

// Starts the window on files, with a home and XDG folders of its own in `home`.
pid_t StartWindow(const std::vector<std::string>& files, bool namedTemporary, const fs::path& home) {
    // The first word is both the path to spawn and argv[0]. The list must be complete before
    // pointers into it are taken, since growth could move the strings.
    std::vector<std::string> words{namedTemporary ? TWINLACE_WINDOW_STAND_INS : TWINLACE_WINDOW};
    words.insert(words.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables{"QT_QPA_PLATFORM=offscreen", "HOME=" + home.string()};
    for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                                           {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"}}) {
        fs::create_directories(home / folder);
        // Owner-only access (0700) is what the XDG rules demand of a runtime directory.
        fs::permissions(home / folder, fs::perms::owner_all);
        variables.push_back(std::string(variable) + "=" + (home / folder).string());
    }
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::none_of(variables.begin(), variables.end(), [&](const std::string& ours) {
                // Comparing up to and including '=' drops an inherited HOME=/x but keeps
                // HOMEPAGE=y. Without this the child would have two entries for one name, and a
                // lookup usually finds the first.
                return std::string_view(*variable).starts_with(ours.substr(0, ours.find('=') + 1));
            }))
            envp.push_back(*variable);
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = -1;
    EXPECT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    return child;
}

TEST(WindowSignals, LeaveTheFolderAsItWas) {
    TTempDir dir, home;
    // Two channels of 2 GiB come to 4 GiB, one more than 32 bits can hold, hence the ull.
    ASSERT_TRUE(HasRoomFor(dir.Path(), 2 * 0x80000000ull));
    for (const char* name : {"big.L.wav", "big.R.wav"}) {
        const std::uint32_t bytes = 0x80000000u;  // 2 GiB each, made at once
        WriteSparse(dir / name, MonoPcmHeader(bytes), 44 + std::uint64_t{bytes}, "");
    }
    const std::string before = dir.Listing();
    for (const auto& [signal, named] : {std::pair{SIGTERM, false}, std::pair{SIGTERM, true}, std::pair{SIGHUP, true},
                                        std::pair{SIGINT, false}}) {
        const pid_t child = StartWindow({(dir / "big.L.wav").string(), (dir / "big.R.wav").string()}, named, home.Path());
        ASSERT_TRUE(SignalWhileWriting(child, dir.Path(), signal)) << "the combine ended before it could be signalled";
        int status = 0;
        // Reaping the child first means its cleanup is over before the folder is listed.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A normal exit is required: 143 for SIGTERM, 129 for SIGHUP, 130 for SIGINT. Death by the
        // signal itself fails WIFEXITED.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << signal << (named ? " named" : "");
        EXPECT_EQ(dir.Listing(), before) << signal << (named ? " named" : "");
    }
}

}  // namespace
}  // namespace twinlace::test
