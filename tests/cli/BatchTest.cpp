// twinlace-cli --batch over real folders, with sox -M as the reference.
#include "CliFixture.h"
#include "CombineBatch.h"
#include "ConsoleReport.h"
#include "StopSignals.h"
#include "Outside.h"
#include "Terminal.h"

#include <twinlace/Messages.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>

namespace twinlace {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Each test starts from the same folder "day", so the counts in the summaries follow from it:
// three good pairs at the top (song, Ton 1, mix), one refused pair (take), one unpaired file, one
// without a marker, and a fourth good pair in b-side that takes -r to be found. A file added here
// changes the expected summary lines of several tests.
class BatchTest : public CliFixture {
protected:
    void SetUp() override {
        fs::create_directories(dir / "day" / "b-side");
        // Each file gets its own frequency, so channels that are swapped or taken from another
        // pair give other bytes than the sox reference.
        const auto tone = [&](const std::string& name, double frequency, int rate = 48000) {
            SoxTone(dir / "day" / name, 16, frequency, 0.5, rate);
        };
        tone("song.L.wav", 440);
        tone("song.R.wav", 660);
        // The names cover the ways to write a marker: after a dot, a space, a hyphen in lower case
        // and an underscore. This pair also has the extension in capitals.
        tone("Ton 1 L.WAV", 300);
        tone("Ton 1 R.WAV", 500);
        tone("mix-l.wav", 100);
        tone("mix-r.wav", 150);
        tone("take_L.wav", 200);
        tone("take_R.wav", 250, 44100);  // refused: another rate
        tone("lonely.R.wav", 800);       // unpaired
        tone("notes.wav", 900);          // no marker, not named: counted, not named
        tone("b-side/deep.L.wav", 1000);
        tone("b-side/deep.R.wav", 1100);
    }

    // Sets the permissions outright: the owner keeps all rights, others may list and enter but not
    // write. The temporary folder itself must be opened this way too, or a batch run as nobody
    // could not reach anything below it.
    static void OpenToAll(std::initializer_list<fs::path> folders) {
        constexpr auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
        for (const auto& folder : folders) fs::permissions(folder, open);
    }

    // Runs the batch with its exit code and its output, both streams in one.
    // Root may read and write every folder, so root runs it as nobody.
    std::pair<int, std::string> RunAsNobody(const std::string& arguments) {
        // Besides the user and the group, the supplementary groups are dropped, since rights held
        // through one of them could still open a folder the test has closed. A plain user needs no
        // prefix and runs the program as is.
        const std::string asNobody = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
        // The redirection belongs to the outer shell, which still runs as the user of the tests,
        // so nobody needs no right to write in the streams folder. The order counts: 2>&1 comes
        // after the file, so both streams end up in it.
        const int status =
            RunShell(asNobody + ShellQuote(TWINLACE_CLI) + " " + arguments + " >" + ShellQuote(streams / "out") + " 2>&1");
        return {WEXITSTATUS(status), ReadBytes(streams / "out")};
    }

    // Compares whole files, header included. The comparison is made inside EXPECT_TRUE so that a
    // mismatch prints the output's path and not the bytes of two audio files. Each call writes the
    // reference anew under the same name.
    void ExpectSameAsSox(const fs::path& left, const fs::path& right, const fs::path& output) {
        SoxMerge(left, right, streams / "sox.wav");
        EXPECT_TRUE(ReadBytes(output) == ReadBytes(streams / "sox.wav")) << output;
    }
};

TEST_F(BatchTest, CombinesEveryPairAndReportsTheRest) {
    const std::string day = Path("day");
    const TRun run = Run({"--batch", day});
    EXPECT_EQ(run.exitCode, 1);  // one pair refused
    // Sets are reported in byte order of their names, capitals first: Ton 1, mix, song, take. The
    // refused pair stands at its own place in that order, the unpaired file follows the sets, and
    // notes.wav shows up in the last count alone.
    EXPECT_EQ(run.out,
              "combined: " + day + "/Ton 1 L.WAV + " + day + "/Ton 1 R.WAV -> " + day + "/Ton 1.stereo.wav\n"
              "combined: " + day + "/mix-l.wav + " + day + "/mix-r.wav -> " + day + "/mix.stereo.wav\n"
              "combined: " + day + "/song.L.wav + " + day + "/song.R.wav -> " + day + "/song.stereo.wav\n"
              "refused: " + day + "/take_L.wav + " + day + "/take_R.wav: Right channel take_R.wav is 44100 Hz, "
              "Left channel take_L.wav 48000 Hz\n"
              "unpaired: " + day + "/lonely.R.wav: no left channel file beside it\n"
              "3 combined, 1 refused, 0 failed, 0 skipped, 1 unpaired, 1 without a marker\n");
    EXPECT_EQ(run.err, "");
    // These two pairs differ in separator and in the case of the extension, yet both outputs end
    // in .stereo.wav in small letters.
    for (const std::string stem : {"song", "Ton 1"}) {
        const std::string separator = stem == "song" ? "." : " ";
        const std::string extension = stem == "song" ? ".wav" : ".WAV";
        ExpectSameAsSox(dir / "day" / (stem + separator + "L" + extension), dir / "day" / (stem + separator + "R" + extension),
                        dir / "day" / (stem + ".stereo.wav"));
    }
    EXPECT_FALSE(fs::exists(dir / "day" / "b-side" / "deep.stereo.wav"));  // no -r

    // A second run makes nothing new.
    const std::string before = dir.Listing() + ReadBytes(dir / "day" / "song.stereo.wav");
    // The three outputs now exist, so their pairs are skipped. With -q the skips, the unpaired
    // file and the summary are not printed, but a refusal still is.
    const TRun again = Run({"-q", "--batch", day});
    EXPECT_EQ(again.out, "refused: " + day + "/take_L.wav + " + day +
                             "/take_R.wav: Right channel take_R.wav is 44100 Hz, Left channel take_L.wav 48000 Hz\n");
    EXPECT_EQ(dir.Listing() + ReadBytes(dir / "day" / "song.stereo.wav"), before);
}

TEST_F(BatchTest, StemSetsBecomeTheirLayoutBesidePairs) {
    const fs::path folder = dir / "stems";
    fs::create_directory(folder);
    std::string soxInputs;
    double frequency = 200;
    for (const char* marker : {"L", "R", "C", "LFE", "Ls", "Rs"}) {  // WAVE order
        // The frequency goes up by 100 before each use, so the six channels are 300 to 800 Hz. The
        // sox inputs are collected in the same order, because sox -M numbers the channels in the
        // order of its arguments.
        SoxTone(folder / ("reel_" + std::string(marker) + ".wav"), 24, frequency += 100, 0.5);
        soxInputs += ' ';
        soxInputs += ShellQuote(folder / ("reel_" + std::string(marker) + ".wav"));
    }
    for (const char* name : {"song.L.wav", "song.R.wav", "part.L.wav", "part.R.wav", "part.C.wav", "part.Rs.wav"})
        SoxTone(folder / name, 24, frequency += 100, 0.5);

    const std::string stems = Path("stems");
    const TRun run = Run({"--batch", stems});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The markers L R C Rs match no layout, so the whole set is left alone: L and R are not
    // combined as a pair either. Files are listed by name (C, L, R, Rs) while the reason lists the
    // markers in channel order. Unpaired files leave the exit code at 0.
    std::string unpaired;
    for (const char* name : {"part.C.wav", "part.L.wav", "part.R.wav", "part.Rs.wav"})
        unpaired += "unpaired: " + stems + "/" + name + ": its set's markers L R C Rs make no known layout\n";
    EXPECT_EQ(run.out, "combined: " + stems + "/reel_L.wav + 5 more -> " + stems + "/reel.5.1.wav\n"
                       "combined: " + stems + "/song.L.wav + " + stems + "/song.R.wav -> " + stems + "/song.stereo.wav\n" +
                       unpaired + "2 combined, 0 refused, 0 failed, 0 skipped, 4 unpaired\n");
    // -D turns off dither, which would change sample values. The comparison covers the data chunk
    // alone; the channel layout, which is kept in the header, is checked with ffprobe.
    ASSERT_EQ(RunShell("sox -D -V1 -M" + soxInputs + " " + ShellQuote(streams / "sox.wav")), 0);
    EXPECT_TRUE(DataChunkBytes(folder / "reel.5.1.wav") == DataChunkBytes(streams / "sox.wav"));
    EXPECT_EQ(ShellOutput("ffprobe -v error -show_entries stream=channel_layout -of csv=p=0 " +
                          ShellQuote(folder / "reel.5.1.wav")),
              "5.1\n");
}

TEST_F(BatchTest, DryRunRecursiveIntoAnOutputFolderTouchesNothing) {
    fs::create_directory(dir / "out");
    const std::string before = dir.Listing();
    const TRun run = Run({"-rn", "-o", Path("out"), "--batch", Path("day")});
    EXPECT_EQ(run.exitCode, 1);
    // The pair from the subfolder is planned straight into the output folder: b-side is not
    // repeated below it.
    EXPECT_NE(run.out.find("would combine: " + Path("day") + "/b-side/deep.L.wav + " + Path("day") +
                           "/b-side/deep.R.wav -> " + Path("out") + "/deep.stereo.wav\n"),
              std::string::npos)
        << run.out;
    // The three good pairs of the top folder and the one in b-side make 4. The take pair is
    // refused in a dry run as well, which is why the exit code is 1.
    EXPECT_TRUE(run.out.ends_with("4 to combine, 1 refused, 0 failed, 0 skipped, 1 unpaired, 1 without a marker\n")) << run.out;
    EXPECT_EQ(dir.Listing(), before);
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST_F(BatchTest, TwoJobsIntoAnOutputFolderThenForced) {
    fs::create_directory(dir / "out");
    // Takes the output name of one pair beforehand. Without -f that pair is skipped, so 3 of the 4
    // good pairs are combined, and the text must still be there afterwards.
    WriteBytes(dir / "out" / "song.stereo.wav", "older");
    const TRun run = Run({"--batch", "-rj2", "--output-dir=" + Path("out"), Path("day")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.ends_with("3 combined, 1 refused, 0 failed, 1 skipped, 1 unpaired, 1 without a marker\n")) << run.out;
    EXPECT_EQ(ReadBytes(dir / "out" / "song.stereo.wav"), "older");
    ExpectSameAsSox(dir / "day" / "b-side" / "deep.L.wav", dir / "day" / "b-side" / "deep.R.wav",
                    dir / "out" / "deep.stereo.wav");

    // Here the value of j is the next argument, where the run above had it attached as -rj2, and
    // -o comes after the input folder. The exit code stays 1 because of the take pair; -f does not
    // override a refusal for differing rates.
    const TRun forced = Run({"-rfqj", "2", "--batch", Path("day"), "-o", Path("out")});
    EXPECT_EQ(forced.exitCode, 1);
    ExpectSameAsSox(dir / "day" / "song.L.wav", dir / "day" / "song.R.wav", dir / "out" / "song.stereo.wav");
}

// Files named on the command line: one without a marker is reported.
TEST_F(BatchTest, NamedFilesPairLikeFoundOnes) {
    const TRun run = Run({"--batch", Path("day/song.L.wav"), Path("day/song.R.wav"), Path("day/notes.wav"),
                          Path("day/missing.L.wav")});
    EXPECT_EQ(run.exitCode, 1);
    // The missing file is reported before any set and does not stop the others. It counts as
    // failed and not as unpaired, and that failure is what makes the exit code 1. A file named
    // outright and lacking a marker counts as unpaired, not in the "without a marker" figure.
    EXPECT_EQ(run.out, "failed: Cannot open file " + Path("day/missing.L.wav") + ": No such file or directory\n"
                       "combined: " + Path("day/song.L.wav") + " + " + Path("day/song.R.wav") + " -> " +
                           Path("day/song.stereo.wav") + "\n"
                           "unpaired: " + Path("day/notes.wav") + ": no channel marker (.L .R .C .LFE .Ls .Rs ..., or _L, -L, \" L\" ...) before .wav\n"
                           "1 combined, 0 refused, 1 failed, 0 skipped, 1 unpaired\n");
    EXPECT_EQ(run.err, "");
}

// A folder that cannot be read is a failure with the system's reason, found
// by a scan or named; the rest of the batch goes on. Root reads every
// folder, so root runs the batch as nobody.
TEST_F(BatchTest, UnreadableFoldersAreFailures) {
    const fs::path archive = dir / "archive", locked = archive / "locked";
    fs::create_directories(locked);
    fs::copy(dir / "day" / "b-side", archive / "open");
    OpenToAll({dir.Path(), archive});
    // The dry run also checks whether the output could be created, so nobody needs the right to
    // write in this folder for the pair to be reported as "would combine".
    fs::permissions(archive / "open", fs::perms::all);
    fs::permissions(locked, fs::perms::none);
    const std::string failed = "failed: Cannot read folder " + locked.string() + ": Permission denied\n";
    EXPECT_EQ(RunAsNobody("-n -r --batch " + ShellQuote(archive)),
              std::pair(1, failed + "would combine: " + (archive / "open" / "deep.L.wav").string() + " + " +
                               (archive / "open" / "deep.R.wav").string() + " -> " +
                               (archive / "open" / "deep.stereo.wav").string() + "\n" +
                               "1 to combine, 0 refused, 1 failed, 0 skipped, 0 unpaired\n"));
    // The same folder named directly gives the same failure line as when a scan comes upon it.
    EXPECT_EQ(RunAsNobody("-n --batch " + ShellQuote(locked)),
              std::pair(1, failed + "0 to combine, 0 refused, 1 failed, 0 skipped, 0 unpaired\n"));
    // Without rights of its own a plain user could not list this folder when the temporary folder
    // is removed.
    fs::permissions(locked, fs::perms::owner_all);
}

// Each folder is opened through its parent, so a pair deeper than a path may
// be long is combined like any other, and named by its whole path.
TEST_F(BatchTest, FoldersDeeperThanAPathMayBeLongAreCombined) {
    const std::string deep = Path("day/deep");
    fs::create_directory(deep);
    // 22 folders of 200 characters plus a slash each add 22 * 201 = 4,422 bytes, more than the
    // 4,096 of PATH_MAX, while each single name stays below the limit of 255. The shell therefore
    // goes down one level at a time and copies to short relative names. A failed step exits, so
    // the files cannot land at a lesser depth.
    const std::string nest = "cd " + deep + " && for i in $(seq 22); do d=$(printf 'd%.0s' $(seq 200)); mkdir $d && cd $d || exit 1; done"
                             " && cp " + ShellQuote(dir / "day" / "song.L.wav") + " x.L.wav && cp " +
                             ShellQuote(dir / "day" / "song.R.wav") + " x.R.wav";
    ASSERT_EQ(RunShell("bash -c " + ShellQuote(nest)), 0);  // bash, whose cd goes on past PATH_MAX
    const TRun run = Run({"-r", "--batch", Path("day")});
    EXPECT_EQ(run.exitCode, 1);  // the refused pair of the fixture
    std::string bottom = deep;
    for (int i = 0; i < 22; ++i) bottom += "/" + std::string(200, 'd');
    EXPECT_NE(run.out.find("combined: " + bottom + "/x.L.wav + " + bottom + "/x.R.wav -> " + bottom + "/x.stereo.wav\n"),
              std::string::npos)
        << run.out;
    // The four good pairs of the fixture and the deep one make 5.
    EXPECT_TRUE(run.out.ends_with("5 combined, 1 refused, 0 failed, 0 skipped, 1 unpaired, 1 without a marker\n")) << run.out;
    // The deep files are copies of the song pair, so the result must equal the song.stereo.wav
    // made in the same run. It too can be reached only step by step.
    const std::string check = "cd " + deep + " && for i in $(seq 22); do cd $(printf 'd%.0s' $(seq 200)) || exit 1; done"
                              " && cmp -s x.stereo.wav " + ShellQuote(dir / "day" / "song.stereo.wav");
    EXPECT_EQ(RunShell("bash -c " + ShellQuote(check)), 0);
    RunShell("rm -rf " + ShellQuote(deep));  // deeper than the temporary folder's own removal reaches
}

// A dry run fails a set where the run would: an output folder that is a file
// or that nobody may write in, a name too long for the file system. The run
// makes a missing output folder first, and stops at once if it cannot.
TEST_F(BatchTest, DryRunFailsWhereTheRunWould) {
    const fs::path plain = dir / "plain", shut = dir / "shut";
    WriteBytes(plain, "a file");
    fs::create_directory(shut);
    OpenToAll({dir.Path(), dir / "day" / "b-side"});
    // The sets with the long name, further down, are combined inside this folder by nobody, so
    // here others need the right to write as well.
    fs::permissions(dir / "day", fs::perms::all);
    // Nobody may write in it: the owner either, when the tests run as a plain user.
    fs::permissions(shut, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const std::string deep = Path("day/b-side");
    const std::string deepSet = deep + "/deep.L.wav + " + deep + "/deep.R.wav: ";
    const auto cannotCreate = [&](const fs::path& folder, const std::string& reason) {
        return "failed: " + deepSet + messages::CannotCreate(folder / "deep.stereo.wav", reason) + "\n";
    };
    EXPECT_EQ(RunAsNobody("-n -o " + ShellQuote(plain) + " --batch " + ShellQuote(deep)),
              std::pair(1, cannotCreate(plain, "Not a directory") + "0 to combine, 0 refused, 1 failed, 0 skipped, 0 unpaired\n"));
    // The dry run above blames the set, but the real run stops at the output folder before it
    // comes to any set: the line names the folder alone, and this counts as the one failure.
    EXPECT_EQ(RunAsNobody("-o " + ShellQuote(plain) + " --batch " + ShellQuote(deep)),
              std::pair(1, "failed: Cannot create folder " + plain.string() + ": Not a directory\n"
                           "0 combined, 0 refused, 1 failed, 0 skipped, 0 unpaired\n"));
    EXPECT_EQ(RunAsNobody("-n -o " + ShellQuote(shut) + " --batch " + ShellQuote(deep)),
              std::pair(1, cannotCreate(shut, "Permission denied") + "0 to combine, 0 refused, 1 failed, 0 skipped, 0 unpaired\n"));
    EXPECT_EQ(RunAsNobody("-n -o " + ShellQuote(shut / "new") + " --batch " + ShellQuote(deep)).first, 1);

    // 246 characters and ".L.wav" make 252, within the usual limit of 255 for a name; with
    // ".stereo.wav" they make 257, which is too long.
    const std::string stem(246, 's');  // fits as a channel file, not as stem.stereo.wav
    fs::copy(dir / "day" / "song.L.wav", dir / "day" / (stem + ".L.wav"));
    fs::copy(dir / "day" / "song.R.wav", dir / "day" / (stem + ".R.wav"));
    for (const char* dryRun : {"-n ", ""}) {
        const auto [exitCode, out] = RunAsNobody(std::string(dryRun) + "--batch " + ShellQuote(dir / "day"));
        EXPECT_EQ(exitCode, 1);
        // The take pair in this folder already makes the exit code 1, so this line is what proves
        // that the long name failed, with the same words in both modes.
        EXPECT_NE(out.find("failed: " + Path("day/" + stem) + ".L.wav + " + Path("day/" + stem) + ".R.wav: " +
                           messages::CannotCreate(dir / "day" / (stem + ".stereo.wav"), "File name too long")),
                  std::string::npos)
            << out;
    }

    // Three levels of the output folder are missing and are all made. The exit code is 0 because
    // b-side holds nothing but one good pair.
    const TRun made = Run({"-o", Path("made/for/it"), "--batch", deep});
    EXPECT_EQ(made.exitCode, 0) << made.out;
    ExpectSameAsSox(dir / "day" / "b-side" / "deep.L.wav", dir / "day" / "b-side" / "deep.R.wav",
                    dir / "made" / "for" / "it" / "deep.stereo.wav");
}

// One file reached by several spellings, or through a link to its folder, is one file.
TEST_F(BatchTest, FilesCountOnceHoweverTheyAreReached) {
    fs::create_directory_symlink(dir / "day" / "b-side", dir / "link");
    const std::string side = Path("day/b-side");
    // Four routes to the same two files: the folder, one file with "./" in its path, a link to the
    // folder and a path with "..". The report uses the spelling given first. A link named as an
    // argument is entered, unlike one found during a scan.
    const TRun run = Run({"-r", "--batch", Path("day/b-side"), Path("day/b-side/./deep.R.wav"), Path("link"),
                          Path("day/b-side/../b-side")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "combined: " + side + "/deep.L.wav + " + side + "/deep.R.wav -> " + side + "/deep.stereo.wav\n"
                       "1 combined, 0 refused, 0 failed, 0 skipped, 0 unpaired\n");
}

// Names the batch makes up itself are never written through a link, with or without -f.
TEST_F(BatchTest, LinksAtOutputNamesAreRefused) {
    fs::create_directory(dir / "elsewhere");
    WriteBytes(dir / "elsewhere" / "victim.conf", "keep me");
    fs::create_symlink(dir / "elsewhere" / "victim.conf", dir / "day" / "song.stereo.wav");
    // An existence check that follows links finds nothing here, yet opening the name to create a
    // file would make new.wav in the other folder. The link itself has to be noticed.
    fs::create_symlink(dir / "elsewhere" / "new.wav", dir / "day" / "mix.stereo.wav");  // dangling
    for (const char* force : {"-q", "-fq"}) {
        const TRun run = Run({force, "--batch", Path("day")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.out.find("refused: " + Path("day/mix-l.wav") + " + " + Path("day/mix-r.wav") + ": " +
                               Path("day/mix.stereo.wav") + " is a symbolic link - a batch never writes through one\n"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("refused: " + Path("day/song.L.wav")), std::string::npos) << run.out;
    }
    EXPECT_EQ(ReadBytes(dir / "elsewhere" / "victim.conf"), "keep me");
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "new.wav"));
}

// What another program does to a later pair's files while an earlier pair is
// combined is seen when that pair's turn comes: the batch never writes over a
// file it did not plan to replace, nor combines files as they were planned.
TEST_F(BatchTest, EachSetIsCheckedAgainAtItsTurn) {
    // One change made between the planning and the turn of pair b, with the line and the exit code
    // it must lead to. In the expected line {b} stands for the two input paths and {out} for the
    // output path.
    struct TCase {
        const char* name;
        std::function<void(const fs::path& folder)> meanwhile;
        bool force;
        const char* secondLine;  // after "<b.L.wav> + <b.R.wav>"
        int exitCode;
    };
    // In the 24-bit case "abcdef" makes two samples of 3 bytes, as many as the two 16-bit samples
    // in "S0S1", so the sample size is the only difference. The last case keeps the form and
    // changes the content, which must be read afresh and not refused.
    const TCase cases[] = {
        {"output made", [](const fs::path& f) { WriteBytes(f / "b.stereo.wav", "theirs"); }, false,
         "skipped: {b}: {out} exists - use --force to replace it", 0},
        {"output made, forced", [](const fs::path& f) { WriteBytes(f / "b.stereo.wav", "theirs"); }, true,
         "combined: {b} -> {out}", 0},
        {"channel replaced, now 24-bit", [](const fs::path& f) { WriteBytes(f / "b.L.wav", MonoPcm("abcdef", 24)); }, false,
         "refused: {b}: Right channel b.R.wav has 16-bit samples (2 bytes each), Left channel b.L.wav 24-bit (3 bytes)", 1},
        {"channel replaced, same form", [](const fs::path& f) { WriteBytes(f / "b.L.wav", MonoPcm("N0N1")); }, false,
         "combined: {b} -> {out}", 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path folder = dir / "meanwhile";
        // Each case starts in an empty folder, since an output left by the case before would be
        // taken for one that already exists.
        fs::remove_all(folder);
        fs::create_directory(folder);
        for (const char* name : {"a.L.wav", "a.R.wav", "b.L.wav", "b.R.wav"}) WriteBytes(folder / name, MonoPcm("S0S1"));

        batch::TBatchRequest request;
        request.paths = {folder};
        request.force = test.force;
        cli::TProgressLine line(false);
        cli::TConsoleReport report(false, false, line);
        const cli::TStopSignals signals;
        testing::internal::CaptureStdout();
        // The batch runs inside the test process here, because the change must be made through a
        // hook at an exact moment. The report goes to the standard output, hence the capture
        // around the call.
        const int exitCode = batch::RunBatch(request, report, {signals.Requested(), [&] { return signals.ExitStatus(); }}, {.scanned = {}, .turn = [&](const fs::path& first) {
            // Pair a comes first by name. At its turn the plan for b is already made but b has not
            // been looked at again, so the change falls between the two.
            if (first.filename() == "a.L.wav") test.meanwhile(folder);
        }, .writing = {}});
        const std::string out = testing::internal::GetCapturedStdout();

        std::string expected = std::string(test.secondLine);
        const auto fill = [&](const std::string& field, const std::string& text) {
            expected.replace(expected.find(field), field.size(), text);
        };
        fill("{b}", (folder / "b.L.wav").string() + " + " + (folder / "b.R.wav").string());
        // The refused line has no {out}. Filling a field that is absent would pass npos to
        // replace, which throws.
        if (expected.find("{out}") != std::string::npos) fill("{out}", (folder / "b.stereo.wav").string());
        EXPECT_EQ(exitCode, test.exitCode);
        // The leading newline demands that another line, that of pair a, comes before this one.
        EXPECT_NE(out.find("\n" + expected + "\n"), std::string::npos) << out;
        const std::string written = fs::exists(folder / "b.stereo.wav") ? ReadBytes(folder / "b.stereo.wav") : "";
        if (expected.starts_with("combined")) {
            // The samples begin after a header of 44 bytes, and the two channels alternate by 2
            // bytes. With the left file replaced by "N0N1" the output must hold "N0S0N1S1": the
            // new left samples, not those present at planning.
            EXPECT_EQ(written.substr(44), ReadBytes(folder / "b.L.wav").substr(44, 2) + "S0" +
                                              ReadBytes(folder / "b.L.wav").substr(46, 2) + "S1");
        } else {
            // A skipped set leaves the other program's file as it was; a refused set leaves no
            // output at all.
            EXPECT_EQ(written, test.name == std::string("output made") ? "theirs" : "");
        }
    }
}

// Links the scan does not follow are counted, and named with -v; names with
// control characters stay on their line.
TEST_F(BatchTest, LinksNotFollowedAndOddNamesAreShown) {
    // One link leads to a folder that exists and one to a file that does not. Neither is followed,
    // which gives the 2 in the summary, and gone.L.wav does not add to the unpaired count despite
    // its marker.
    fs::create_directory_symlink(dir / "day" / "b-side", dir / "day" / "again");
    fs::create_symlink(dir / "gone.wav", dir / "day" / "gone.L.wav");
    fs::copy(dir / "day" / "song.L.wav", dir / "day" / "two\nlines\t.L.wav");
    fs::copy(dir / "day" / "song.R.wav", dir / "day" / "two\nlines\t.R.wav");
    const TRun quietly = Run({"-n", "-r", "--batch", Path("day")});
    // The newline and the tab are shown as \n and \t, so one file name cannot spread over two
    // report lines or pass for a line of its own.
    EXPECT_NE(quietly.out.find("would combine: " + Path("day") + "/two\\nlines\\t.L.wav + "), std::string::npos) << quietly.out;
    EXPECT_TRUE(quietly.out.ends_with(" 1 unpaired, 1 without a marker, 2 links not followed\n")) << quietly.out;
    EXPECT_EQ(quietly.out.find("not followed: "), std::string::npos) << quietly.out;

    const TRun verbose = Run({"-nv", "-r", "--batch", Path("day")});
    EXPECT_NE(verbose.out.find("not followed: " + Path("day/again") + "\n"), std::string::npos) << verbose.out;
    EXPECT_NE(verbose.out.find("not followed: " + Path("day/gone.L.wav") + "\n"), std::string::npos) << verbose.out;
}

// A stand-in file that a killed writer left on a file system without
// anonymous files is removed by a later batch over its folder once it is a day
// old and nobody holds it; a writer at work holds its own.
TEST_F(BatchTest, StandInsOfStoppedRunsAreCleared) {
    const fs::path folder = dir / "day" / "b-side";
    const fs::path old = folder / ".twl0badf00d.tmp", held = folder / ".twl12345678.tmp", fresh = folder / ".twlabcdef01.tmp";
    for (const auto& path : {old, held, fresh}) WriteBytes(path, "partial");
    // 25 hours is just over the one-day limit. The held file is as old as the one to be removed,
    // so the lock alone can save it; the fresh file has no lock and is saved by its age.
    for (const auto& path : {old, held}) fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(25));
    const int holder = ::open(held.c_str(), O_RDONLY);
    // The lock belongs to this open descriptor and lasts until it is closed, which happens after
    // the batch has ended. The batch opens the file by itself and so meets the lock as one held by
    // somebody else.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    const TRun run = Run({"--batch", folder.string()});
    ::close(holder);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.starts_with("removed: " + old.string() + ": left behind by a stopped run\ncombined: ")) << run.out;
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(fresh));
}

// On a terminal one progress line covers the batch, cleared before each report line.
TEST_F(BatchTest, OneProgressLineOnATerminal) {
    for (int i = 0; i < 3; ++i) {
        // Large files keep the batch busy long enough for a progress line to appear; being sparse,
        // they take little room on the disk. They lie beside "day", which is not entered without
        // -r, so the summary counts these three pairs alone.
        MakeSparseMono("big" + std::to_string(i) + ".L.wav", 64u << 20);
        MakeSparseMono("big" + std::to_string(i) + ".R.wav", 64u << 20);
    }
    const auto [status, terminal] = RunOnTerminal(ShellQuote(TWINLACE_CLI) + " --batch " + ShellQuote(dir.Path()));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(terminal.find(" pairs] "), std::string::npos) << terminal;
    for (std::size_t at = terminal.find("combined: "); at != std::string::npos; at = terminal.find("combined: ", at + 1)) {
        // A report line may follow a newline or the four characters that return to the start of
        // the line and erase it. Anything else before it would be the remains of a progress line.
        const bool startsALine = at == 0 || terminal[at - 1] == '\n' || terminal.compare(at - 4, 4, "\r\033[K") == 0;
        EXPECT_TRUE(startsALine) << terminal;
    }
    // The terminal turns each newline into a carriage return and a newline, hence \r\n.
    EXPECT_TRUE(terminal.ends_with("3 combined, 0 refused, 0 failed, 0 skipped, 0 unpaired\r\n")) << terminal;
}

TEST_F(BatchTest, ShortOptionsCombineInPairModeToo) {
    WriteBytes(dir / "day" / "song.stereo.wav", "older");
    // Two files without --batch are combined as one pair, and the output name is still derived
    // from them. The f lets the older file be replaced and the q keeps the output empty, so both
    // letters of the group must have taken effect.
    const TRun run = Run({"-fq", Path("day/song.L.wav"), Path("day/song.R.wav")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    ExpectSameAsSox(dir / "day" / "song.L.wav", dir / "day" / "song.R.wav", dir / "day" / "song.stereo.wav");

}

}  // namespace
}  // namespace twinlace
