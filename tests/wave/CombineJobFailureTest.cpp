#include "FileSizeLimit.h"
#include "FileIo.h"
#include "Messages.h"
#include "CombineJob.h"
#include "TempDir.h"
#include "WavBytes.h"
#include "WaveError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <variant>

#include <sys/stat.h>

namespace twinlace {
namespace {

using namespace test;

// Every failure leaves the folder as it was: an existing output keeps its
// bytes and no temporary file stays behind, on both ways of writing: the
// anonymous file, and the named one of systems that refuse anonymous files.
class CombineJobFailureTest : public ::testing::TestWithParam<bool> {
protected:
    TTempDir dir;
    const std::filesystem::path left = dir / "song.L.wav", right = dir / "song.R.wav", output = dir / "song.stereo.wav";

    void SetUp() override {
        WriteThroughStandIns(GetParam());
        WriteBytes(left, MonoPcm(std::string(4000, 'l')));
        WriteBytes(right, MonoPcm(std::string(4000, 'r')));
        WriteBytes(output, "an older output");
    }

    void TearDown() override { WriteThroughStandIns(false); }

    // The message of the refusal or the failure, with the folder checked
    // unchanged; `meanwhile` runs between the plan and the run.
    std::string FailureOf(const std::filesystem::path& target, const std::function<void()>& meanwhile = {}) {
        const std::string before = dir.Listing();
        std::string message = "no failure";
        try {
            const auto planned = PlanCombine({left, right}, target);
            if (const auto* refusal = std::get_if<TRefusal>(&planned)) {
                message = refusal->message;
            } else {
                if (meanwhile) meanwhile();
                const auto& plan = std::get<TCombinePlan>(planned);
                RunCombine(plan, ReplaceIf(plan.outputState == TOutputState::Exists));
            }
        } catch (const TWaveError& failure) {
            message = failure.what();
        }
        EXPECT_EQ(dir.Listing(), before);
        EXPECT_EQ(ReadBytes(output), "an older output");
        return message;
    }
};

TEST_P(CombineJobFailureTest, InputThatCannotBeOpened) {
    std::filesystem::remove(right);
    EXPECT_EQ(FailureOf(output), "Cannot open file " + right.string() + ": No such file or directory");
}

TEST_P(CombineJobFailureTest, InputTruncatedAfterProbing) {
    EXPECT_EQ(FailureOf(output, [this] { std::filesystem::resize_file(right, 1000); }),
              messages::CannotRead(right, messages::FileEndedEarly));
}

TEST_P(CombineJobFailureTest, PairThatFailsACheck) {
    WriteBytes(right, MonoPcm(std::string(4000, 'r'), 16, 44100));
    EXPECT_EQ(FailureOf(output), messages::DifferentRates);
}

TEST_P(CombineJobFailureTest, OutputNamingAChannel) {
    const std::string leftBefore = ReadBytes(left);
    EXPECT_EQ(FailureOf(dir.Path() / "." / "song.L.wav"), messages::OutputIsChannel);
    EXPECT_EQ(ReadBytes(left), leftBefore);
}

TEST_P(CombineJobFailureTest, OutputThatIsNoRegularFile) {
    std::filesystem::create_directory(dir / "folder.wav");
    ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
    for (const auto& target : {dir / "folder.wav", dir / "pipe.wav"})
        EXPECT_EQ(FailureOf(target), messages::NotARegularFile(target));
}

// Root ignores permission bits, so the unwritable folders are a missing one and
// a path under a regular file.
TEST_P(CombineJobFailureTest, OutputFolderThatCannotBeWritten) {
    EXPECT_EQ(FailureOf(dir / "missing" / "out.wav"),
              messages::CannotCreate(dir / "missing" / "out.wav", "No such file or directory"));
    EXPECT_EQ(FailureOf(output / "out.wav"), messages::CannotCreate(output / "out.wav", "Not a directory"));
}

TEST_P(CombineJobFailureTest, FullDisk) {
    std::string message;
    {
        TFileSizeLimit fullDisk(1024);
        message = FailureOf(output);
    }
    EXPECT_EQ(message, messages::CannotWrite(output, "File too large"));
}

INSTANTIATE_TEST_SUITE_P(WritePaths, CombineJobFailureTest, ::testing::Bool(),
                         [](const auto& path) { return path.param ? "NamedTemporary" : "Anonymous"; });

}  // namespace
}  // namespace twinlace
