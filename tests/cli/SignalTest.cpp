// Stopping a real combine with a signal, at several points: the folder holds
// exactly what it held before, and an older output keeps every byte.
#include "CliFixture.h"
#include "Writing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>

extern char** environ;

namespace twinlace {
namespace {

using namespace test;

constexpr std::uint64_t MiB(std::uint64_t count) {
    return count * 1024 * 1024;
}

struct SignalCase {
    const char* name;
    int signal;
    std::uint64_t writtenBytes;  // of the output, when the signal comes
    bool namedTemporary;  // the path taken where anonymous files are refused
    bool olderOutput;
};

void PrintTo(const SignalCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class Signals : public CliFixture, public ::testing::WithParamInterface<SignalCase> {
protected:
    // Starts twinlace-cli with its output streams in `streams`.
    pid_t Start(const std::vector<std::string>& arguments, bool namedTemporary) {
        std::vector<std::string> words{namedTemporary ? TWINLACE_CLI_STAND_INS : TWINLACE_CLI};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (char** variable = environ; *variable != nullptr; ++variable) envp.push_back(*variable);
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (streams / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (streams / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t child = -1;
        EXPECT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        return child;
    }
};

TEST_P(Signals, LeaveTheFolderAsItWas) {
    const SignalCase& stop = GetParam();
    // Two 2 GiB channels: the signal comes at the size given, before the end.
    ASSERT_TRUE(HasRoomFor(dir.Path(), 2 * 0x80000000ull));
    MakeSparseMono("big.L.wav", 0x80000000u, "l0");
    MakeSparseMono("big.R.wav", 0x80000000u, "r0");
    if (stop.olderOutput) WriteBytes(dir / "big.stereo.wav", "an older output");
    const std::string before = dir.Listing();

    const pid_t child = Start({"-f", Path("big.L.wav"), Path("big.R.wav")}, stop.namedTemporary);
    ASSERT_TRUE(SignalWhileWriting(child, dir.Path(), stop.signal, stop.writtenBytes)) << "the combine ended first";
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    if (stop.signal == SIGKILL) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + stop.signal);
        EXPECT_EQ(ReadBytes(streams / "err"), "interrupted\n");
    }
    EXPECT_EQ(dir.Listing(), before);
    if (stop.olderOutput) {
        EXPECT_EQ(ReadBytes(dir / "big.stereo.wav"), "an older output");
    }
}

// Ctrl-C stops a batch the same way: the pair in progress leaves nothing, the rest are not begun.
TEST_F(Signals, StopABatch) {
    ASSERT_TRUE(HasRoomFor(dir.Path(), 2 * 2 * 0x80000000ull));  // the pairs' outputs, if both are under way
    for (const char* stem : {"one", "two"}) {
        MakeSparseMono(std::string(stem) + ".L.wav", 0x80000000u);
        MakeSparseMono(std::string(stem) + ".R.wav", 0x80000000u);
    }
    const std::string before = dir.Listing();
    const pid_t child = Start({"--batch", dir.Path().string()}, false);
    ASSERT_TRUE(SignalWhileWriting(child, dir.Path(), SIGINT)) << "the batch ended first";
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(ReadBytes(streams / "err"), "interrupted\n");
    EXPECT_EQ(ReadBytes(streams / "out"), "");
    EXPECT_EQ(dir.Listing(), before);
}

// Restarting a shard is free: killed while its last pair is written, it
// leaves the pairs it finished whole and nothing else; run again, it skips
// those and finishes the rest.
TEST_F(Signals, AKilledShardIsFinishedByARerun) {
    for (const char* stem : {"a", "b", "c"}) {
        SoxTone(dir / (std::string(stem) + ".L.wav"), 16, 300, 0.1);
        SoxTone(dir / (std::string(stem) + ".R.wav"), 16, 400, 0.1);
    }
    ASSERT_TRUE(HasRoomFor(dir.Path(), 2 * 0x40000000ull));
    MakeSparseMono("z.L.wav", 0x40000000u);  // 1 GiB each: long enough to be killed in
    MakeSparseMono("z.R.wav", 0x40000000u);
    const std::string before = dir.Listing();
    const std::vector<std::string> shard{"--batch", "--shard", "0/1", "--json", "-j", "1", dir.Path().string()};
    const pid_t child = Start(shard, false);
    // z's output, past anything a, b or c make: the three are done.
    ASSERT_TRUE(SignalWhileWriting(child, dir.Path(), SIGKILL, 1024 * 1024)) << "the shard ended first";
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the shard ended before it was killed";
    const std::string finished = dir.Listing();
    for (const char* stem : {"a", "b", "c"}) EXPECT_EQ(ReadBytes(dir / (std::string(stem) + ".stereo.wav")).size(), 44u + 4 * 4800);
    EXPECT_EQ(std::count(finished.begin(), finished.end(), '\n') - std::count(before.begin(), before.end(), '\n'), 3)
        << finished;
    EXPECT_FALSE(std::filesystem::exists(dir / "z.stereo.wav"));

    const pid_t again = Start(shard, false);
    ASSERT_EQ(waitpid(again, &status, 0), again);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string report = ReadBytes(streams / "out");
    EXPECT_NE(report.find("\"combined\":1,\"refused\":0,\"failed\":0,\"skipped\":3,"), std::string::npos) << report;
    EXPECT_EQ(std::filesystem::file_size(dir / "z.stereo.wav"), 44u + 2 * std::uint64_t{0x40000000u});
}

// A split stopped or killed leaves none of its files, and an older one whole,
// on both ways of writing.
TEST_F(Signals, StopASplit) {
    const std::uint32_t dataBytes = 0xC0000000u;  // 3 GiB of stereo frames
    ASSERT_TRUE(HasRoomFor(dir.Path(), dataBytes));
    WriteSparse(dir / "big.wav",
                "RIFF" + Le32(36 + dataBytes) + "WAVE" + Chunk("fmt ", FmtBody(1, 2, 48000, 4, 16)) + "data" + Le32(dataBytes),
                44 + std::uint64_t{dataBytes}, "");
    WriteBytes(dir / "big.R.wav", "an older output");
    const std::string before = dir.Listing();
    for (const auto& [signal, named] : {std::pair{SIGINT, true}, std::pair{SIGKILL, false}, std::pair{SIGTERM, false}}) {
        const pid_t child = Start({"-f", "--split", Path("big.wav")}, named);
        ASSERT_TRUE(SignalWhileWriting(child, dir.Path(), signal)) << "the split ended first";
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(signal == SIGKILL ? WIFSIGNALED(status) : WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal)
            << signal;
        EXPECT_EQ(dir.Listing(), before) << signal;
        EXPECT_EQ(ReadBytes(dir / "big.R.wav"), "an older output");
    }
}

INSTANTIATE_TEST_SUITE_P(
    MidCombine, Signals,
    ::testing::Values(SignalCase{"IntAtOnce", SIGINT, 0, false, false},
                      SignalCase{"TermWhileWriting", SIGTERM, MiB(64), false, true},
                      SignalCase{"HupLater", SIGHUP, MiB(1024), false, true},
                      SignalCase{"KillAtOnce", SIGKILL, 0, false, false},
                      SignalCase{"KillWhileWriting", SIGKILL, MiB(256), false, true},
                      SignalCase{"NamedIntWhileWriting", SIGINT, MiB(64), true, true},
                      SignalCase{"NamedTermAtOnce", SIGTERM, 0, true, false},
                      SignalCase{"NamedHupLater", SIGHUP, MiB(1024), true, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace twinlace
