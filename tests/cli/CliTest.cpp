/*
 * Runs the built program as a user would and checks its exit code, the exact text on both output
 * streams and the files left behind. Tests write small WAV files into the fixture's temporary
 * folder, start the program through the shell and read the results back. Exit code 0 stands for
 * success, 1 for a refused or failed combine and 2 for misuse of the command line. The samples are
 * readable letters, so a correct interleave can be seen in the output bytes.
 */
#include "CliFixture.h"
#include "Terminal.h"
#include "WavBytes.h"

#include <twinlace/Messages.h>

namespace twinlace {
namespace {

using namespace test;

class CliTest : public CliFixture {
protected:
    // A 16-bit sample is two characters here, so each file holds two frames: L0, L1 and R0, R1.
    // Combined in the right order they read L0R0L1R1; swapped channels or a wrong sample size
    // would give other text.
    void MakePair(const std::string& leftName, const std::string& rightName) {
        WriteBytes(dir / leftName, MonoPcm("L0L1"));
        WriteBytes(dir / rightName, MonoPcm("R0R1"));
    }
};

TEST_F(CliTest, WritesTheWindowsDefaultName) {
    MakePair("song.L.wav", "song.R.wav");
    const TRun run = Run({Path("song.L.wav"), Path("song.R.wav")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Wrote " + Path("song.stereo.wav") + " (2 frames, 48000 Hz, 16-bit stereo)\n");
    EXPECT_EQ(run.err, "");  // no progress when stderr is no terminal
    // The first 44 bytes are the header: 12 for RIFF, 24 for the fmt chunk and 8 for the data
    // chunk's own header.
    EXPECT_EQ(ReadBytes(dir / "song.stereo.wav").substr(44), "L0R0L1R1");
}

TEST_F(CliTest, AwkwardFileNamesWorkEndToEnd) {
    // The quotes, ampersand and percent sign test the shell quoting as well as the program. The
    // byte 0xFF can never occur in UTF-8, so the name must travel as plain bytes, without being
    // decoded.
    const std::string left = "it's a \"song\" & 100% \xC3\xA9t\xC3\xA9 \xFF.L.wav";
    MakePair(left, "-right.R.wav");
    const TRun run = Run({"-q", Path(left), "--", "-right.R.wav", Path("out put.wav")});
    EXPECT_EQ(run.exitCode, 1);  // "-right.R.wav" is taken as a path, relative and missing here
    EXPECT_EQ(run.err, "Cannot open file -right.R.wav: No such file or directory\n");

    // The same call with the right channel's full path succeeds. The -q also drops the "Wrote"
    // line, so standard output must be empty.
    const TRun named = Run({"-q", Path(left), "--", Path("-right.R.wav"), Path("out put.wav")});
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(named.out, "");
    EXPECT_EQ(ReadBytes(dir / "out put.wav").substr(44), "L0R0L1R1");
}

TEST_F(CliTest, NeverReplacesWithoutForce) {
    MakePair("a.L.wav", "a.R.wav");
    WriteBytes(dir / "a.stereo.wav", "keep me");
    const TRun refused = Run({Path("a.L.wav"), Path("a.R.wav")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "Output file " + Path("a.stereo.wav") + " exists - use --force to replace it\n");
    EXPECT_EQ(ReadBytes(dir / "a.stereo.wav"), "keep me");

    EXPECT_EQ(Run({"--force", Path("a.L.wav"), Path("a.R.wav")}).exitCode, 0);
    // The old content is only 7 bytes long, so substr(44) would throw if the file had not been
    // replaced.
    EXPECT_EQ(ReadBytes(dir / "a.stereo.wav").substr(44), "L0R0L1R1");
}

TEST_F(CliTest, RefusalsGoToStderrWithExitCodeOne) {
    MakePair("a.L.wav", "a.R.wav");
    WriteBytes(dir / "stereo.wav", RiffWave(Chunk("fmt ", FmtBody(1, 2, 48000, 4, 16)) + Chunk("data", "abcd")));
    WriteBytes(dir / "notes.wav", "just some notes");
    WriteBytes(dir / "slow.R.wav", MonoPcm("R0R1", 16, 44100));
    // Taken after the inputs are made and compared after the last run, so that an output or
    // temporary file left by any refusal shows up.
    const std::string before = dir.Listing();
    // Naming a channel as the output is refused as such, not as an existing file, and -f does not
    // lift the refusal. The "./a.L.wav" spelling checks that the same file is recognised under a
    // different path text.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        // The command line names the file of each refusal, in a pair too.
        {{Path("stereo.wav"), Path("a.R.wav"), Path("out.wav")}, "Left channel " + Path("stereo.wav") + " is not mono - aborting"},
        {{Path("a.L.wav"), Path("notes.wav"), Path("out.wav")}, "Right channel " + Path("notes.wav") + " is not a WAV file - aborting"},
        // ... and what differs, with both values.
        {{Path("a.L.wav"), Path("slow.R.wav"), Path("out.wav")},
         "Right channel " + Path("slow.R.wav") + " is 44100 Hz, Left channel " + Path("a.L.wav") + " 48000 Hz - aborting"},
        {{Path("a.L.wav"), Path("a.R.wav"), Path("a.R.wav")}, std::string(messages::OutputIsChannel)},
        {{"-f", Path("a.L.wav"), Path("a.R.wav"), Path("./a.L.wav")}, std::string(messages::OutputIsChannel)},
        {{Path("a.L.wav"), Path("missing.wav")}, messages::CannotOpen(Path("missing.wav"), "No such file or directory")},
        {{Path("a.L.wav"), Path("a.R.wav"), Path("no/such/folder.wav")},
         messages::CannotCreate(Path("no/such/folder.wav"), "No such file or directory")},
    };
    for (const auto& [arguments, message] : cases) {
        const TRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 1) << message;
        EXPECT_EQ(run.err, message + "\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(dir.Listing(), before);
}

// On a terminal, a failure mid-combine clears the progress and starts a line of its own.
TEST_F(CliTest, FailureAfterProgressStartsItsOwnLine) {
    // The output would need 32 MiB, far beyond the limit of 2048 * 512 bytes = 1 MiB, so writing
    // fails well after the first progress is shown.
    MakeSparseMono("long.L.wav", 16 * 1024 * 1024);
    MakeSparseMono("long.R.wav", 16 * 1024 * 1024);
    // A full disk after 1 MiB: the size limit of the shell (512-byte blocks), its signal ignored.
    WriteBytes(streams / "run.sh", "trap '' XFSZ\nulimit -f 2048\nexec " + ShellQuote(TWINLACE_CLI) + " " +
                                       ShellQuote(Path("long.L.wav")) + " " + ShellQuote(Path("long.R.wav")) + "\n");
    // Both the limit and the ignored signal survive exec. With SIGXFSZ ignored, the write past the
    // limit fails with "File too large" instead of killing the program.
    const auto [status, terminal] = RunOnTerminal("sh " + ShellQuote(streams / "run.sh"));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(terminal.starts_with("\rprocessing [0%]...\033[K")) << terminal;
    // `\r` goes back to the line's start and `\033[K` erases to its end, so the error replaces the
    // last percentage. The final newline reads `\r\n` because the terminal turns a line feed into
    // both.
    EXPECT_TRUE(terminal.ends_with("%]...\033[K\r\033[KCannot write file " + Path("long.stereo.wav") + ": File too large\r\n"))
        << terminal;
    EXPECT_FALSE(std::filesystem::exists(dir / "long.stereo.wav"));
}

TEST_F(CliTest, BadUsageExitsWithTwo) {
    const std::vector<std::string> cases[] = {{}, {"only-one.wav"}, {"a", "b", "c", "d"}, {"--frobnicate", "a", "b"}};
    for (const auto& arguments : cases) {
        const TRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2);
        // The first line differs from case to case, so only the shared hint is looked for.
        EXPECT_NE(run.err.find("Try 'twinlace-cli --help'."), std::string::npos) << run.err;
    }
    EXPECT_EQ(Run({"-fx", "a.wav", "b.wav"}).err, "twinlace-cli: unknown option -x\nTry 'twinlace-cli --help'.\n");
    // A WAV cannot stream: its sizes come before its samples.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"a.wav", "b.wav", "-"}, std::vector<std::string>{"--output", "-", "-c", "a.wav", "b.wav"}})
        EXPECT_EQ(Run(arguments).err, "twinlace-cli: OUTPUT '-' would be standard output, but a WAV file states its sizes "
                                      "before its samples: name a file\nTry 'twinlace-cli --help'.\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "-"));
}

TEST_F(CliTest, MatchesSoxOnRealFiles) {
    SoxTone(dir / "t.L.wav", 24, 300, 1.0);
    // A different frequency from the left channel's, so that swapped channels would not match.
    SoxTone(dir / "t.R.wav", 24, 500, 1.0);
    ASSERT_EQ(Run({Path("t.L.wav"), Path("t.R.wav")}).exitCode, 0);
    SoxMerge(dir / "t.L.wav", dir / "t.R.wav", dir / "sox.wav");
    // Only the samples are compared, as two programs may write different headers. EXPECT_TRUE
    // keeps a mismatch from printing the whole data as text.
    EXPECT_TRUE(DataChunkBytes(dir / "t.stereo.wav") == DataChunkBytes(dir / "sox.wav"));
}

}  // namespace
}  // namespace twinlace
