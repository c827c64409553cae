// An archive run that cannot be turned against the archive: a stop at any
// moment ends it, a folder swapped for a link is never written through, a
// split is as careful as a batch, and the JSON report is strict JSON.
#include "CliFixture.h"
#include "CombineBatch.h"
#include "ConsoleReport.h"
#include "Outside.h"
#include "SplitBatch.h"
#include "StopSignals.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <utility>

namespace twinlace {
namespace {

using namespace test;
namespace fs = std::filesystem;
using nlohmann::json;

// A plain 16-bit stereo file holding `samples` (L R L R ...), as a combine of
// plain channels writes it.
std::string StereoPcm(std::string_view samples) {
    return RiffWave(Chunk("fmt ", FmtBody(1, 2, 48000, 4, 16)) + Chunk("data", samples));
}

class ArchiveSafetyTest : public CliFixture {
protected:
    void SetUp() override { MakeTree(false); }

    // tree/one and tree/two, each with a, b and c as pairs to combine or as
    // stereo files to split, and nothing else.
    void MakeTree(bool split) {
        fs::remove_all(dir / "tree");
        for (const char* folder : {"tree/one", "tree/two"}) {
            fs::create_directories(dir / folder);
            for (const std::string stem : {"a", "b", "c"}) {
                if (split) {
                    WriteBytes(dir / folder / (stem + ".stereo.wav"), StereoPcm("L0R0L1R1"));
                    continue;
                }
                WriteBytes(dir / folder / (stem + ".L.wav"), MonoPcm("L0L1L2L3"));
                WriteBytes(dir / folder / (stem + ".R.wav"), MonoPcm("R0R1R2R3"));
            }
        }
    }

    // Runs a batch or a split in this process, capturing its report.
    std::pair<int, std::string> RunInProcess(bool split, batch::TBatchRequest request, const batch::TBatchSeams& seams) {
        cli::TProgressLine line(false);
        cli::TConsoleReport report(request.json, request.quiet, line);
        const cli::TStopSignals signals;
        const batch::TBatchStop stop{signals.Requested(), [&] { return signals.ExitStatus(); }};
        testing::internal::CaptureStdout();
        int status = 0;
        if (split) {
            batch::TSplitRequest splitRequest;
            static_cast<batch::TBatchRequest&>(splitRequest) = request;
            status = batch::RunSplits(splitRequest, report, stop, seams);
        } else {
            status = batch::RunBatch(request, report, stop, seams);
        }
        return {status, testing::internal::GetCapturedStdout()};
    }

    // Every file under the tree that a writer made but did not name.
    std::vector<fs::path> LeftBehind() {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
            if (entry.path().filename().string().starts_with(".twl")) found.push_back(entry.path());
        return found;
    }
};

// A stop in any phase, with any number of workers, into an output folder
// too, ends the batch at once with 128+N, leaves no partial file, and still
// writes the JSON summary.
TEST_F(ArchiveSafetyTest, AStopInAnyPhaseEndsTheRun) {
    enum class TPhase { Scan, Plan, Run };
    // A split into an output folder plans every file as one group: there is no second scan to stop in.
    for (const auto& [split, intoFolder] : {std::pair(false, false), std::pair(true, false), std::pair(false, true)}) {
        for (const TPhase phase : {TPhase::Scan, TPhase::Plan, TPhase::Run}) {
            for (const unsigned jobs : {1u, 2u, 4u}) {
                SCOPED_TRACE(std::string(split ? "split" : "batch") + (intoFolder ? " -o" : "") + " phase " +
                             std::to_string(static_cast<int>(phase)) + " -j" + std::to_string(jobs));
                MakeTree(split);
                // Workers call the seams at once: counted so that one signal
                // comes, never two (a second would end the process).
                std::atomic<int> calls{0};
                const auto stopOnSecond = [&] {
                    if (calls.fetch_add(1) == 1) std::raise(SIGTERM);
                };
                batch::TBatchSeams seams;
                if (phase == TPhase::Scan) seams.scanned = [&](const std::vector<TCandidate>&) { stopOnSecond(); };
                if (phase == TPhase::Plan) seams.turn = [&](const fs::path&) { stopOnSecond(); };
                if (phase == TPhase::Run) seams.writing = stopOnSecond;
                batch::TBatchRequest request;
                request.paths = {dir / "tree"};
                request.recursive = true;
                request.jobs = jobs;
                request.json = true;
                if (intoFolder) {
                    // Names of their own, so that none of the sets share an output there.
                    fs::remove_all(dir / "out");
                    for (const auto& entry : fs::directory_iterator(dir / "tree" / "two"))
                        fs::rename(entry.path(), entry.path().parent_path() / ("two-" + entry.path().filename().string()));
                    request.outputFolder = dir / "out";
                }
                const auto [status, out] = RunInProcess(split, request, seams);
                EXPECT_EQ(status, 128 + SIGTERM);
                ASSERT_FALSE(out.empty());
                const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
                const json summary = json::parse(last);
                EXPECT_EQ(summary["interrupted"], true) << last;
                EXPECT_EQ(summary["exit"], 128 + SIGTERM);
                EXPECT_TRUE(LeftBehind().empty());
                // Whatever was made is whole.
                for (const auto& entry : fs::recursive_directory_iterator(intoFolder ? dir / "out" : dir / "tree")) {
                    const std::string name = entry.path().filename().string();
                    if (!split && name.ends_with(".stereo.wav")) {
                        EXPECT_EQ(ReadBytes(entry.path()), StereoPcm("L0R0L1R1L2R2L3R3"));
                    }
                    if (split && name.ends_with(".L.wav")) {
                        EXPECT_EQ(ReadBytes(entry.path()), MonoPcm("L0L1"));
                    }
                }
            }
        }
    }
}

// Into an output folder, sets in folders far apart whose outputs would be one
// file (by name, or by a name that differs only in case) are both refused, in
// whichever shard each falls; the others are combined.
TEST_F(ArchiveSafetyTest, SetsOfFarFoldersThatWouldShareAnOutputAreRefused) {
    fs::create_directories(dir / "tree" / "two" / "deep");
    for (const char* name : {"A_L.wav", "A_R.wav"}) WriteBytes(dir / "tree" / "two" / "deep" / name, MonoPcm("X0X1X2X3"));
    for (const char* name : {"a.L.wav", "a.R.wav", "b.L.wav", "b.R.wav", "c.L.wav", "c.R.wav"}) fs::remove(dir / "tree" / "two" / name);
    const auto refusals = [&](const std::string& out) {
        int found = 0;
        for (const char* first : {"tree/one/a.L.wav", "tree/two/deep/A_L.wav"}) {
            const std::string line = "refused: " + Path(first);
            for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1))
                found += out.find(": Another pair would also write ", at) < out.find('\n', at) ? 1 : 0;
        }
        return found;
    };
    int shardRefusals = 0;
    for (const char* shard : {"0/2", "1/2"}) {
        const TRun run = Run({"-r", "-o", Path("out"), "--shard", shard, "--batch", Path("tree")});
        shardRefusals += refusals(run.out);
    }
    EXPECT_EQ(shardRefusals, 2);
    fs::remove_all(dir / "out");
    const TRun whole = Run({"-r", "-o", Path("out"), "--batch", Path("tree")});
    EXPECT_EQ(whole.exitCode, 1);
    EXPECT_EQ(refusals(whole.out), 2) << whole.out;
    EXPECT_FALSE(fs::exists(dir / "out" / "a.stereo.wav"));
    EXPECT_FALSE(fs::exists(dir / "out" / "A.stereo.wav"));
    EXPECT_EQ(ReadBytes(dir / "out" / "b.stereo.wav"), StereoPcm("L0R0L1R1L2R2L3R3"));
}

// Two runs at once over one folder (a command started twice, an array task
// resubmitted while it still runs): the second leaves the item the first is
// writing to it and does the others, the first finds those done, and every
// set ends whole, made once.
TEST_F(ArchiveSafetyTest, TwoRunsAtOnceLeaveEachItemToTheRunThatHasIt) {
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split" : "batch");
        MakeTree(split);
        const std::string first = split ? Path("tree/one/a.stereo.wav") : Path("tree/one/a.L.wav");
        TRun second{};
        bool secondRan = false;
        batch::TBatchSeams seams;
        seams.writing = [&] {
            if (std::exchange(secondRan, true)) return;
            second = Run({split ? "--split" : "--batch", Path("tree/one")});
        };
        batch::TBatchRequest request;
        request.paths = {dir / "tree" / "one"};
        request.jobs = 1;
        const auto [status, out] = RunInProcess(split, request, seams);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(second.exitCode, 0) << second.out;
        const std::string left = "skipped: " + (split ? "" : first + " + " + Path("tree/one/a.R.wav") + ": ") + first +
                                 " is being worked on by another run - left to it\n";
        EXPECT_TRUE(second.out.starts_with(left)) << second.out;
        EXPECT_TRUE(out.starts_with(split ? "split: " + first : "combined: " + first)) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n') , 4) << out;  // a made; b and c found made; the summary
        EXPECT_TRUE(LeftBehind().empty());
        for (const std::string stem : {"a", "b", "c"}) {
            const fs::path folder = dir / "tree" / "one";
            if (split) {
                EXPECT_EQ(ReadBytes(folder / (stem + ".L.wav")), MonoPcm("L0L1"));
                EXPECT_EQ(ReadBytes(folder / (stem + ".R.wav")), MonoPcm("R0R1"));
            } else {
                EXPECT_EQ(ReadBytes(folder / (stem + ".stereo.wav")), StereoPcm("L0R0L1R1L2R2L3R3"));
            }
        }
    }
}

// A copier that sets a file's full size first and fills it later: a file
// that changes while it is read is refused for that cause and nothing is
// written; with --settle a file changed within that time waits for a later run.
TEST_F(ArchiveSafetyTest, AFileStillBeingFilledIsNeverWritten) {
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split" : "batch");
        MakeTree(split);
        const fs::path filled = dir / "tree" / "one" / (split ? "a.stereo.wav" : "a.R.wav");
        const std::string whole = ReadBytes(filled);
        // The copier has written the header and the size; the samples come as the run reads.
        WriteBytes(filled, whole.substr(0, 44) + std::string(whole.size() - 44, '\0'));
        // File times tick a few milliseconds at a time: an hour back, the filling is always a change.
        fs::last_write_time(filled, fs::last_write_time(filled) - std::chrono::hours(1));
        bool filledIn = false;
        batch::TBatchSeams seams;
        seams.writing = [&] {
            if (!std::exchange(filledIn, true)) WriteBytes(filled, whole);
        };
        batch::TBatchRequest request;
        request.paths = {dir / "tree" / "one"};
        request.jobs = 1;
        const auto [status, out] = RunInProcess(split, request, seams);
        EXPECT_EQ(status, 1) << out;
        const std::string refused = "refused: " + (split ? "" : Path("tree/one/a.L.wav") + " + " + filled.string() + ": ") +
                                    filled.string() + " changed while it was read (is it still being copied?) - nothing was written\n";
        EXPECT_TRUE(out.starts_with(refused)) << out;
        EXPECT_FALSE(fs::exists(dir / "tree" / "one" / (split ? "a.L.wav" : "a.stereo.wav")));
        EXPECT_TRUE(LeftBehind().empty());

        // Just filled, it waits; settled, it is made.
        const TRun waits = Run({"--settle", "3600", split ? "--split" : "--batch", Path("tree/one")});
        EXPECT_EQ(waits.exitCode, 0) << waits.out;
        EXPECT_NE(waits.out.find("skipped: " + (split ? "" : Path("tree/one/a.L.wav") + " + " + filled.string() + ": ")),
                  std::string::npos) << waits.out;
        EXPECT_NE(waits.out.find(" s ago - left for a later run (--settle 3600)\n"), std::string::npos) << waits.out;
        EXPECT_FALSE(fs::exists(dir / "tree" / "one" / (split ? "a.L.wav" : "a.stereo.wav")));
        const TRun made = Run({"--settle", "0", split ? "--split" : "--batch", Path("tree/one")});
        EXPECT_EQ(made.exitCode, 0) << made.out;
        EXPECT_TRUE(fs::exists(dir / "tree" / "one" / (split ? "a.L.wav" : "a.stereo.wav"))) << made.out;
        // Once made, it is what exists that is told, however recently its inputs changed.
        const TRun again = Run({"--settle", "3600", split ? "--split" : "--batch", Path("tree/one")});
        EXPECT_EQ(again.out.find("left for a later run"), std::string::npos) << again.out;
        EXPECT_NE(again.out.find(" exists - use --force to replace it"), std::string::npos) << again.out;
    }
}

// A folder renamed and replaced by a link to another folder after the scan
// fails the sets in it, and nothing is read or written there; the same for
// the output folder.
TEST_F(ArchiveSafetyTest, AFolderSwappedForALinkIsNeverWrittenThrough) {
    struct TCase {
        const char* name;
        bool split;
        bool outputFolder;  // swap -o DIR rather than the inputs' folder
        bool force;
    };
    const TCase cases[] = {
        {"combine", false, false, false}, {"combine -f", false, false, true}, {"combine -o", false, true, false},
        {"split", true, false, false},    {"split -o", true, true, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path session = dir / "tree" / "one", elsewhere = dir / "elsewhere", out = dir / "out";
        fs::remove_all(elsewhere);
        fs::remove_all(out);
        fs::remove_all(dir / "moved");
        fs::create_directories(elsewhere);
        fs::create_directories(out);
        MakeTree(test.split);
        WriteBytes(elsewhere / "b.stereo.wav", StereoPcm("XXYY"));
        for (const char* stem : {"b", "c"}) {
            WriteBytes(elsewhere / (std::string(stem) + ".L.wav"), MonoPcm("XXXX"));
            WriteBytes(elsewhere / (std::string(stem) + ".R.wav"), MonoPcm("YYYY"));
        }
        WriteBytes(elsewhere / (test.split ? "b.L.wav.keep" : "c.stereo.wav"), "theirs");
        const std::string before = ShellOutput("ls -lA --full-time " + ShellQuote(elsewhere));

        batch::TBatchRequest request;
        request.paths = {session};
        request.force = test.force;
        if (test.outputFolder) request.outputFolder = out;
        const fs::path swapped = test.outputFolder ? out : session;
        // While the first item (a) is at its turn, after the scan.
        bool swappedAlready = false;
        const auto [status, report] = RunInProcess(test.split, request, {.scanned = {}, .turn = [&](const fs::path&) {
            if (std::exchange(swappedAlready, true)) return;
            fs::rename(swapped, dir / "moved");
            fs::create_directory_symlink(elsewhere, swapped);
        }, .writing = {}});
        EXPECT_EQ(status, 1);
        EXPECT_NE(report.find("failed: " + (session / (test.split ? "b.stereo.wav" : "b.L.wav")).string()), std::string::npos) << report;
        EXPECT_NE(report.find(swapped.string() + " changed during the run\n"), std::string::npos) << report;
        EXPECT_EQ(ShellOutput("ls -lA --full-time " + ShellQuote(elsewhere)), before);
        EXPECT_EQ(ReadBytes(elsewhere / (test.split ? "b.L.wav.keep" : "c.stereo.wav")), "theirs");
        fs::remove(swapped);
        fs::rename(dir / "moved", swapped);
    }
}

// Two files whose splits would write one file are both refused, in a dry run
// too, with or without -f: in one folder, or from two folders into one -o DIR.
TEST_F(ArchiveSafetyTest, SplitsThatWouldShareAFileAreRefused) {
    fs::create_directories(dir / "s" / "a");
    fs::create_directories(dir / "s" / "b");
    WriteBytes(dir / "s" / "song.wav", StereoPcm("L0R0"));
    WriteBytes(dir / "s" / "song.stereo.wav", StereoPcm("L1R1"));
    WriteBytes(dir / "s" / "a" / "take.stereo.wav", StereoPcm("L2R2"));
    WriteBytes(dir / "s" / "b" / "take.stereo.wav", StereoPcm("L3R3"));
    const std::string before = dir.Listing();
    struct TCase {
        std::vector<std::string> arguments;  // after the options
        std::vector<const char*> inputs;
        const char* shared;
    };
    const TCase cases[] = {
        {{"--split", Path("s")}, {"s/song.stereo.wav", "s/song.wav"}, "s/song.L.wav"},
        {{"-r", "-o", Path("out"), "--split", Path("s/a"), Path("s/b")}, {"s/a/take.stereo.wav", "s/b/take.stereo.wav"}, "out/take.L.wav"},
    };
    for (const char* options : {"-n", "-q", "-fq"}) {
        for (const auto& test : cases) {
            SCOPED_TRACE(std::string(options) + " " + test.shared);
            std::vector<std::string> arguments{options};
            arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
            const TRun run = Run(arguments);
            EXPECT_EQ(run.exitCode, 1);
            for (const char* input : test.inputs)
                EXPECT_NE(run.out.find("refused: " + Path(input) + ": Another file split in this run would also write " +
                                       Path(test.shared) + "\n"),
                          std::string::npos)
                    << run.out;
        }
        fs::remove_all(dir / "out");
        EXPECT_EQ(dir.Listing(), before);
    }
}

// A split stopped between naming its first and its second file (as a kill
// leaves it) is completed by a rerun when the file there is its own, and
// reported as failed when it is not; never skipped.
TEST_F(ArchiveSafetyTest, ARerunCompletesASplitAStoppedRunBegan) {
    WriteBytes(dir / "st.stereo.wav", StereoPcm("L0R0L1R1L2R2"));
    ASSERT_EQ(Run({"-q", "--split", Path("st.stereo.wav")}).exitCode, 0);
    const std::string left = ReadBytes(dir / "st.L.wav"), right = ReadBytes(dir / "st.R.wav");
    fs::remove(dir / "st.R.wav");
    const TRun rerun = Run({"--split", Path("st.stereo.wav")});
    EXPECT_EQ(rerun.exitCode, 0) << rerun.out;
    EXPECT_TRUE(rerun.out.starts_with("split: " + Path("st.stereo.wav"))) << rerun.out;
    EXPECT_EQ(ReadBytes(dir / "st.L.wav"), left);
    EXPECT_EQ(ReadBytes(dir / "st.R.wav"), right);

    fs::remove(dir / "st.R.wav");
    WriteBytes(dir / "st.L.wav", MonoPcm("L0L1XX"));  // another take at that name
    const TRun other = Run({"--split", Path("st.stereo.wav")});
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_EQ(other.out, "failed: " + Path("st.stereo.wav") + ": " + dir.Path().string() +
                             " holds part of a split (st.L.wav) that does not match\n0 split, 0 refused, 1 failed, 0 skipped\n");
    EXPECT_FALSE(fs::exists(dir / "st.R.wav"));
}

// A name pairs in the folder where it stands: a link and the file it names
// are two names; a dry run checks a split's output folder and names the
// stand-ins a run would remove.
TEST_F(ArchiveSafetyTest, LinksPairWhereTheyStandAndDryRunsTellAll) {
    const fs::path a = dir / "a";
    fs::create_directories(a / "sub");
    WriteBytes(a / "sub" / "ln.L.wav", MonoPcm("L0L1"));
    WriteBytes(a / "sub" / "ln.R.wav", MonoPcm("R0R1"));
    WriteBytes(a / "fl.R.wav", MonoPcm("R2R3"));
    fs::create_symlink("sub/ln.L.wav", a / "fl.L.wav");
    const TRun linked = Run({"-r", "--batch", Path("a")});
    EXPECT_EQ(linked.exitCode, 0) << linked.out;
    EXPECT_TRUE(linked.out.ends_with("2 combined, 0 refused, 0 failed, 0 skipped, 0 unpaired\n")) << linked.out;
    EXPECT_EQ(ReadBytes(a / "sub" / "ln.stereo.wav"), StereoPcm("L0R0L1R1"));
    EXPECT_EQ(ReadBytes(a / "fl.stereo.wav"), StereoPcm("L0R2L1R3"));

    WriteBytes(dir / "x.stereo.wav", StereoPcm("L0R0"));
    WriteBytes(dir / "plain", "a file");
    const TRun dry = Run({"-n", "-o", Path("plain"), "--split", Path("x.stereo.wav")});
    EXPECT_EQ(dry.exitCode, 1);
    EXPECT_EQ(dry.out, "failed: " + Path("x.stereo.wav") + ": Cannot create file " + Path("plain/x.L.wav") +
                           ": Not a directory\n0 to split, 0 refused, 1 failed, 0 skipped\n");

    const fs::path standIn = a / ".twl0badf00d.tmp";
    WriteBytes(standIn, "partial");
    fs::last_write_time(standIn, fs::file_time_type::clock::now() - std::chrono::hours(25));
    const TRun named = Run({"-n", "--batch", Path("a")});
    EXPECT_TRUE(named.out.starts_with("would remove: " + standIn.string() + ": left behind by a stopped run\n")) << named.out;
    EXPECT_TRUE(fs::exists(standIn));
}

// The folders of a large tree are held open only while their items are in
// flight: a tree of hundreds of folders fits in a few dozen descriptors.
TEST_F(ArchiveSafetyTest, ALargeTreeNeedsFewDescriptors) {
    for (int i = 0; i < 300; ++i) {
        const fs::path folder = dir / "wide" / "f" += std::to_string(i);
        fs::create_directories(folder);
        if (i % 2 == 1) continue;  // half of them empty
        WriteBytes(folder / "p.L.wav", MonoPcm("L0"));
        WriteBytes(folder / "p.R.wav", MonoPcm("R0"));
    }
    const int status = RunShell("ulimit -n 48 && " + ShellQuote(TWINLACE_CLI) + " -q -j2 -r --batch " +
                                ShellQuote(dir / "wide") + " >" + ShellQuote(streams / "out") + " 2>&1");
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadBytes(streams / "out");
    EXPECT_EQ(ReadBytes(streams / "out"), "");
    EXPECT_EQ(ReadBytes(dir / "wide" / "f298" / "p.stereo.wav"), StereoPcm("L0R0"));
}

// What a cron job or an epilogue reads is what happened: a folder at an
// output's name is a failure with its cause, with or without -f, and a run
// whose output folder cannot be made still ends with its summary.
TEST_F(ArchiveSafetyTest, WhatCannotBeWrittenFailsAndEveryRunEndsWithItsSummary) {
    MakeTree(false);
    fs::create_directory(dir / "tree" / "one" / "a.stereo.wav");
    for (const char* force : {"-q", "-fq"}) {
        const TRun run = Run({force, "--batch", Path("tree/one")});
        EXPECT_EQ(run.exitCode, 1) << force;
        EXPECT_EQ(run.out, "failed: " + Path("tree/one/a.L.wav") + " + " + Path("tree/one/a.R.wav") + ": Cannot replace " +
                               Path("tree/one/a.stereo.wav") + ": it is not a regular file\n")
            << force;
    }
    MakeTree(true);
    fs::create_directory(dir / "tree" / "one" / "a.R.wav");
    for (const char* force : {"-q", "-fq"}) {
        const TRun run = Run({force, "--split", Path("tree/one/a.stereo.wav")});
        EXPECT_EQ(run.exitCode, 1) << force;
        EXPECT_EQ(run.out, "failed: " + Path("tree/one/a.stereo.wav") + ": Cannot replace " + Path("tree/one/a.R.wav") +
                               ": it is not a regular file\n")
            << force;
        EXPECT_FALSE(fs::exists(dir / "tree" / "one" / "a.L.wav"));
    }

    WriteBytes(dir / "plain", "a file");
    for (const char* mode : {"--batch", "--split"}) {
        const TRun run = Run({"--json", "-o", Path("plain/out"), mode, Path("tree")});
        EXPECT_EQ(run.exitCode, 1) << mode;
        const std::size_t last = run.out.rfind('\n', run.out.size() - 2);
        ASSERT_NE(last, std::string::npos) << run.out;
        const json summary = json::parse(run.out.substr(last + 1));
        EXPECT_EQ(summary["summary"], true) << run.out;
        EXPECT_EQ(summary["failed"], 1) << run.out;
        EXPECT_EQ(summary["exit"], 1) << run.out;
    }
}

// Every line of the JSON report parses strictly; a name that is not UTF-8
// reads with U+FFFD and comes back exactly from its _base64 sibling.
TEST_F(ArchiveSafetyTest, JsonLinesAreStrictJsonWithExactNames) {
    const std::string odd = "caf\xe9";  // Latin-1, not UTF-8
    fs::create_directories(dir / "j");
    WriteBytes(dir / "j" / (odd + ".L.wav"), MonoPcm("L0L1"));
    WriteBytes(dir / "j" / (odd + ".R.wav"), MonoPcm("R0R1"));
    WriteBytes(dir / "j" / (odd + ".stereo.wav"), StereoPcm("L0R0"));
    for (const char* mode : {"--batch", "--split"}) {
        const TRun run = Run({"-f", "--json", mode, Path("j")});
        std::vector<json> objects;
        std::size_t at = 0;
        for (std::size_t end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
            ASSERT_NO_THROW(objects.push_back(json::parse(run.out.substr(at, end - at)))) << run.out;
        ASSERT_GE(objects.size(), 2u) << run.out;
        const auto made = std::find_if(objects.begin(), objects.end(), [](const json& object) {
            return object.contains("status") && (object["status"] == "combined" || object["status"] == "split");
        });
        ASSERT_NE(made, objects.end()) << run.out;
        const json& entry = *made;
        const std::string shown = Path("j") + "/caf\xef\xbf\xbd";
        EXPECT_TRUE(entry["inputs"][0].get<std::string>().starts_with(shown)) << entry.dump();
        const std::string exact = ShellOutput("printf %s " + ShellQuote(entry["inputs_base64"][0].get<std::string>()) + " | base64 -d");
        EXPECT_TRUE(exact.starts_with(Path("j") + "/" + odd)) << exact;
        if (std::string(mode) == "--batch") {
            EXPECT_EQ(ShellOutput("printf %s " + ShellQuote(entry["output_base64"].get<std::string>()) + " | base64 -d"),
                      Path("j") + "/" + odd + ".stereo.wav");
        } else {
            EXPECT_TRUE(entry["outputs"][0].contains("path_base64")) << entry.dump();
        }
    }
}

}  // namespace
}  // namespace twinlace
