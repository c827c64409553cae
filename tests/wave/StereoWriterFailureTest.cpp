#include "FileSizeLimit.h"
#include "Messages.h"
#include "StereoWriter.h"
#include "TempDir.h"
#include "WavBytes.h"
#include "WaveError.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

namespace twinlace {
namespace {

using namespace test;

// Every failure leaves the folder as it was: an existing output keeps its
// bytes and no temporary file stays behind, on both ways of writing: the
// anonymous file, and the named one of systems that refuse anonymous files.
class StereoWriterFailureTest : public ::testing::TestWithParam<bool> {
protected:
    TTempDir dir;
    const std::filesystem::path left = dir / "song.L.wav", right = dir / "song.R.wav", output = dir / "song.stereo.wav";
    TWaveInfo leftInfo, rightInfo;

    void SetUp() override {
        if (GetParam()) setenv("TWINLACE_NAMED_TEMPORARY", "1", 1);
        WriteBytes(left, MonoPcm(std::string(4000, 'l')));
        WriteBytes(right, MonoPcm(std::string(4000, 'r')));
        WriteBytes(output, "an older output");
        leftInfo = ReadWaveInfo(left);
        rightInfo = ReadWaveInfo(right);
    }

    void TearDown() override { unsetenv("TWINLACE_NAMED_TEMPORARY"); }

    // The message of the failure, with the folder checked unchanged.
    std::string FailureOf(const std::filesystem::path& target) {
        const std::string before = dir.Listing();
        std::string message = "no failure";
        try {
            WriteStereoFile(target, left, right, leftInfo, rightInfo, nullptr);
        } catch (const TWaveError& failure) {
            message = failure.what();
        }
        EXPECT_EQ(dir.Listing(), before);
        EXPECT_EQ(ReadBytes(output), "an older output");
        return message;
    }
};

TEST_P(StereoWriterFailureTest, InputThatCannotBeOpened) {
    std::filesystem::remove(right);
    EXPECT_EQ(FailureOf(output), "Cannot open file " + right.string());
}

TEST_P(StereoWriterFailureTest, InputTruncatedAfterProbing) {
    std::filesystem::resize_file(right, 1000);
    EXPECT_EQ(FailureOf(output), messages::CannotRead(right, messages::FileEndedEarly));
}

TEST_P(StereoWriterFailureTest, PairThatFailsACheck) {
    rightInfo.nSamplesPerSec = 44100;
    EXPECT_EQ(FailureOf(output), messages::DifferentRates);
}

TEST_P(StereoWriterFailureTest, OutputNamingAChannel) {
    const std::string leftBefore = ReadBytes(left);
    EXPECT_EQ(FailureOf(dir.Path() / "." / "song.L.wav"), messages::OutputIsChannel);
    EXPECT_EQ(ReadBytes(left), leftBefore);
}

TEST_P(StereoWriterFailureTest, OutputThatIsNoRegularFile) {
    std::filesystem::create_directory(dir / "folder.wav");
    ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
    for (const auto& target : {dir / "folder.wav", dir / "pipe.wav"})
        EXPECT_EQ(FailureOf(target), messages::NotARegularFile(target));
}

// Root ignores permission bits, so the unwritable folders are a missing one and
// a path under a regular file.
TEST_P(StereoWriterFailureTest, OutputFolderThatCannotBeWritten) {
    EXPECT_EQ(FailureOf(dir / "missing" / "out.wav"),
              messages::CannotCreate(dir / "missing" / "out.wav", "No such file or directory"));
    EXPECT_EQ(FailureOf(output / "out.wav"), messages::CannotCreate(output / "out.wav", "Not a directory"));
}

TEST_P(StereoWriterFailureTest, FullDisk) {
    std::string message;
    {
        TFileSizeLimit fullDisk(1024);
        message = FailureOf(output);
    }
    EXPECT_EQ(message, messages::CannotWrite(output, "File too large"));
}

INSTANTIATE_TEST_SUITE_P(WritePaths, StereoWriterFailureTest, ::testing::Bool(),
                         [](const auto& path) { return path.param ? "NamedTemporary" : "Anonymous"; });

}  // namespace
}  // namespace twinlace
