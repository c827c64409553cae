#include "StereoWriter.h"

#include "ChannelCheck.h"
#include "ChannelReader.h"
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
constexpr std::size_t ChannelBlockBytes = 256 * 1024;

void StopIfCancelled(const std::atomic<bool>* cancel) {
    if (cancel != nullptr && cancel->load()) throw TCancelled();
}

}  // namespace

void WriteStereoFile(const std::filesystem::path& outputPath,
                     const std::filesystem::path& leftPath,
                     const std::filesystem::path& rightPath,
                     const TWaveInfo& left,
                     const TWaveInfo& right,
                     const TProgressFunction& progress,
                     const std::vector<TChunk>& metadata,
                     const std::atomic<bool>* cancel) {
    if (auto refusal = CheckCombine(outputPath, leftPath, rightPath, left, right)) throw TWaveError(*refusal);
    StopIfCancelled(cancel);

    const std::size_t sampleBytes = SampleBytes(left);
    const std::int64_t totalFrames = FrameCount(left);
    const std::size_t framesPerBlock = std::max<std::size_t>(1, ChannelBlockBytes / sampleBytes);
    TChannelReader reader(leftPath, left, rightPath, right, totalFrames, sampleBytes, framesPerBlock);

    TSaveFile output(outputPath);
    const auto header = MakeStereoHeader(StereoFormatOf(left, right), metadata);
    output.Write(header.data(), header.size());

    std::vector<unsigned char> stereoBlock(2 * framesPerBlock * sampleBytes);
    TProgressReporter reporter(totalFrames, progress);
    std::int64_t done = 0;
    while (const auto block = reader.Next()) {
        StopIfCancelled(cancel);
        reporter.BeforeCopying(done + static_cast<std::int64_t>(block->frames));
        Interleave(block->left, block->right, stereoBlock.data(), block->frames, sampleBytes);
        output.Write(stereoBlock.data(), 2 * block->frames * sampleBytes);
        done += static_cast<std::int64_t>(block->frames);
    }
    StopIfCancelled(cancel);
    output.Commit();
}

}  // namespace twinlace
