#include "FileIo.h"
#include "FileSystem.h"
#include "Leftovers.h"
#include "Messages.h"
#include "CombineJob.h"
#include "TempDir.h"
#include "WavBytes.h"
#include "WaveError.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>

namespace twinlace {
namespace {

using namespace test;
namespace fs = std::filesystem;

// The ways of writing: an anonymous file, a stand-in, and a stand-in on a
// file system with neither links nor a rename that never replaces (exFAT
// and FAT through FUSE).
enum class TWritePath { Anonymous, NamedTemporary, WithoutLinks };

// The same cases on every way of writing.
class SaveFileTest : public ::testing::TestWithParam<TWritePath> {
protected:
    TTempDir dir;

    void SetUp() override {
        WriteThroughStandIns(GetParam() != TWritePath::Anonymous);
        platform::RenameAsWithoutLinks(GetParam() == TWritePath::WithoutLinks);
        WriteBytes(dir / "song.L.wav", MonoPcm("L0L1"));
        WriteBytes(dir / "song.R.wav", MonoPcm("R0R1"));
    }
    void TearDown() override {
        WriteThroughStandIns(false);
        platform::RenameAsWithoutLinks(false);
    }

    void Combine(const fs::path& output) {
        const auto left = dir / "song.L.wav", right = dir / "song.R.wav";
        const auto plan = std::get<TCombinePlan>(PlanCombine({left, right}, output));
        RunCombine(plan, ReplaceIf(plan.outputState == TOutputState::Exists));
    }

    std::string FailureOf(const fs::path& output) {
        const std::string before = dir.Listing();
        try {
            Combine(output);
        } catch (const TWaveError& failure) {
            EXPECT_EQ(dir.Listing(), before);
            return failure.what();
        }
        return "no failure";
    }
};

// On the temporary folder's file system (ext4, tmpfs or an overlay: all have anonymous files).
TEST_P(SaveFileTest, AnonymousWhereverTheSystemAllows) {
    const fs::path target = dir / "out.wav";
    {
        TSaveFile file(target);
        EXPECT_EQ(file.IsAnonymous(), GetParam() == TWritePath::Anonymous);
        const unsigned char bytes[] = {'o', 'k'};
        file.Write(bytes, 2);
        file.Commit(TReplace::Never);
    }
    EXPECT_EQ(ReadBytes(target), "ok");
}

// The name may be as long as the system allows: what stands in meanwhile is short.
TEST_P(SaveFileTest, LongestNamesAreWrittenAndReplaced) {
    const fs::path output = dir / (std::string(246, 'n') + ".wav");
    Combine(output);
    EXPECT_EQ(ReadBytes(output).substr(44), "L0R0L1R1");
    WriteBytes(output, "older");
    Combine(output);
    EXPECT_EQ(ReadBytes(output).substr(44), "L0R0L1R1");
    EXPECT_EQ(dir.Listing(), output.filename().string() + "\nsong.L.wav\nsong.R.wav\n");
}

// Writing through a link writes the file it names, made if missing; the link stays.
TEST_P(SaveFileTest, DanglingLinksAreWrittenThrough) {
    fs::create_directory(dir / "takes");
    fs::create_symlink("takes/final.wav", dir / "link.wav");
    fs::create_symlink(dir / "link.wav", dir / "link-to-link.wav");
    Combine(dir / "link-to-link.wav");
    EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));
    EXPECT_TRUE(fs::is_symlink(dir / "link-to-link.wav"));
    EXPECT_EQ(ReadBytes(dir / "takes" / "final.wav").substr(44), "L0R0L1R1");
}

TEST_P(SaveFileTest, LinksThatLeadNowhereAreRefusedByTheirName) {
    fs::create_symlink("loop-b.wav", dir / "loop-a.wav");
    fs::create_symlink("loop-a.wav", dir / "loop-b.wav");
    EXPECT_EQ(FailureOf(dir / "loop-a.wav"), messages::CannotCreate(dir / "loop-a.wav", "Too many levels of symbolic links"));
    EXPECT_EQ(FailureOf(dir / "loop-a.wav" / "x.wav"),
              messages::CannotCreate(dir / "loop-a.wav" / "x.wav", "Too many levels of symbolic links"));
    fs::create_symlink("no-such-folder/out.wav", dir / "astray.wav");
    EXPECT_EQ(FailureOf(dir / "astray.wav"), messages::CannotCreate(dir / "astray.wav", "No such file or directory"));
}

// A file another program makes at the name while writing is kept unless
// replacing was allowed; the combine planned without leave throws.
TEST_P(SaveFileTest, AFileMadeMeanwhileIsReplacedOnlyWhenAllowed) {
    const fs::path target = dir / "song.stereo.wav";
    const unsigned char bytes[] = {'n', 'e', 'w'};
    for (const TReplace replace : {TReplace::Never, TReplace::Allowed}) {
        TSaveFile file(target);
        file.Write(bytes, 3);
        WriteBytes(target, "theirs");
        if (replace == TReplace::Never) {
            EXPECT_THROW(file.Commit(replace), TOutputTaken);
        } else {
            file.Commit(replace);
        }
    }
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(dir.Listing(), "song.L.wav\nsong.R.wav\nsong.stereo.wav\n");

    fs::remove(target);
    auto plan = std::get<TCombinePlan>(PlanCombine({dir / "song.L.wav", dir / "song.R.wav"}, target));
    const auto makeTheirs = [&](std::int64_t done, std::int64_t) {
        if (done == 0) WriteBytes(target, "theirs");
    };
    try {
        RunCombine(plan, TReplace::Never, makeTheirs);
        ADD_FAILURE() << "replaced";
    } catch (const TOutputTaken& taken) {
        EXPECT_EQ(taken.what(), messages::OutputAppeared(target));
    }
    EXPECT_EQ(ReadBytes(target), "theirs");
}

// A later run clears a stand-in only once its writer is gone.
TEST(StandIn, IsHeldWhileItsWriterWrites) {
    TTempDir dir;
    WriteThroughStandIns(true);
    fs::path standIn;
    {
        TSaveFile file(dir / "out.wav");
        WriteThroughStandIns(false);
        standIn = fs::directory_iterator(dir.Path())->path();
        EXPECT_TRUE(IsStandInName(standIn)) << standIn;
        fs::last_write_time(standIn, fs::file_time_type::clock::now() - std::chrono::hours(25));
        EXPECT_FALSE(RemoveAbandonedStandIn(standIn));
        EXPECT_TRUE(fs::exists(standIn));
    }
    WriteBytes(standIn, "as a killed writer leaves it");
    fs::last_write_time(standIn, fs::file_time_type::clock::now() - std::chrono::hours(23));
    EXPECT_FALSE(RemoveAbandonedStandIn(standIn));
    fs::last_write_time(standIn, fs::file_time_type::clock::now() - std::chrono::hours(25));
    EXPECT_TRUE(RemoveAbandonedStandIn(standIn));
    EXPECT_EQ(dir.Listing(), "");
}

std::string NameOf(const ::testing::TestParamInfo<TWritePath>& path) {
    constexpr std::array names{"Anonymous", "NamedTemporary", "WithoutLinks"};
    return names[static_cast<std::size_t>(path.param)];
}

INSTANTIATE_TEST_SUITE_P(WritePaths, SaveFileTest,
                         ::testing::Values(TWritePath::Anonymous, TWritePath::NamedTemporary, TWritePath::WithoutLinks), NameOf);

}  // namespace
}  // namespace twinlace
