#include "StereoWriter.h"

#include "ChannelCheck.h"
#include "FileIo.h"
#include "Interleave.h"
#include "StereoHeader.h"
#include "WaveError.h"

#include <algorithm>
#include <vector>

namespace twinlace {
namespace {

// Per channel and read; large enough to run at the speed of the disk, small
// enough that memory stays constant whatever the length.
constexpr std::size_t ChannelBlockBytes = 128 * 1024;

}  // namespace

void WriteStereoFile(const std::filesystem::path& outputPath,
                     const std::filesystem::path& leftPath,
                     const std::filesystem::path& rightPath,
                     const TWaveInfo& left,
                     const TWaveInfo& right,
                     const TProgressFunction& progress,
                     const std::vector<TChunk>& metadata) {
    if (auto refusal = CheckCombine(outputPath, leftPath, rightPath, left, right)) throw TWaveError(*refusal);

    TInputFile leftFile(leftPath);
    TInputFile rightFile(rightPath);
    leftFile.Seek(left.DataPosition);
    rightFile.Seek(right.DataPosition);

    TSaveFile output(outputPath);
    const auto header = MakeStereoHeader(StereoFormatOf(left, right), metadata);
    output.Write(header.data(), header.size());

    const std::size_t sampleBytes = SampleBytes(left);
    const std::int64_t totalFrames = FrameCount(left);
    const auto framesPerBlock = static_cast<std::int64_t>(std::max<std::size_t>(1, ChannelBlockBytes / sampleBytes));
    std::vector<unsigned char> leftBlock(static_cast<std::size_t>(framesPerBlock) * sampleBytes);
    std::vector<unsigned char> rightBlock(leftBlock.size());
    std::vector<unsigned char> stereoBlock(2 * leftBlock.size());

    TProgressReporter reporter(totalFrames, progress);
    for (std::int64_t done = 0; done < totalFrames;) {
        const std::int64_t frames = std::min(framesPerBlock, totalFrames - done);
        const auto bytes = static_cast<std::size_t>(frames) * sampleBytes;
        reporter.BeforeCopying(done + frames);
        leftFile.ReadExactly(leftBlock.data(), bytes);
        rightFile.ReadExactly(rightBlock.data(), bytes);
        Interleave(leftBlock.data(), rightBlock.data(), stereoBlock.data(), static_cast<std::size_t>(frames), sampleBytes);
        output.Write(stereoBlock.data(), 2 * bytes);
        done += frames;
    }
    output.Commit();
}

}  // namespace twinlace
