/*
 * Combines two channel files into one stereo file in a single forward pass. The inputs are checked
 * and their metadata read before the output object is made, so a refusal or an early cancel throws
 * with nothing begun. The header goes out first, then each interleaved block, and Commit comes
 * last, once the loop has run to its end.
 */
#include "StereoWriter.h"

#include "ChannelCheck.h"
#include "FileIo.h"
#include "InterleavingReader.h"
#include "StereoHeader.h"
#include "StereoMetadata.h"
#include "WaveError.h"

#include <algorithm>
#include <vector>

namespace twinlace {
namespace {

// A null flag means that the caller cannot cancel.
void StopIfCancelled(const std::atomic<bool>* cancel) {
    if (cancel != nullptr && cancel->load()) throw TCancelled();
}

}  // namespace

std::vector<std::string> WriteStereoFile(const std::filesystem::path& outputPath,
                                         const std::filesystem::path& leftPath,
                                         const std::filesystem::path& rightPath,
                                         const TWaveInfo& left,
                                         const TWaveInfo& right,
                                         const TProgressFunction& progress,
                                         const TCombineOptions& options) {
    if (auto refusal = CheckCombine(outputPath, leftPath, rightPath, left, right)) throw TWaveError(*refusal);
    StopIfCancelled(options.cancel);
    const TStereoFormat format = StereoFormatOf(left, right);
    const TStereoMetadata metadata = ReadStereoMetadata(leftPath, rightPath, format, options.carryMetadata);

    const std::size_t sampleBytes = SampleBytes(left);
    const std::int64_t totalFrames = FrameCount(left);
    TInterleavingReader reader(leftPath, left, rightPath, right, totalFrames, sampleBytes);

    TSaveFile output(outputPath);
    const auto header = MakeStereoHeader(format, metadata.chunks);
    output.Write(header.data(), header.size());

    TProgressReporter reporter(totalFrames, progress);
    std::int64_t done = 0;
    while (const auto block = reader.Next()) {
        StopIfCancelled(options.cancel);
        // Announces the count this block will reach, while `done` grows only after Write has
        // returned.
        reporter.BeforeCopying(done + static_cast<std::int64_t>(block->frames));
        // A block holds `frames` samples of each channel: 1000 frames of 3-byte samples are 6000
        // bytes.
        output.Write(block->bytes, 2 * block->frames * sampleBytes);
        done += static_cast<std::int64_t>(block->frames);
        if (options.framesWritten) options.framesWritten(done);
    }
    // A cancel that arrives during the last block is still seen here, before Commit.
    StopIfCancelled(options.cancel);
    output.Commit();
    return metadata.warnings;
}

}  // namespace twinlace
