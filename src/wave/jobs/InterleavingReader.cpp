/*
 * Reads several channel files in step and hands out their samples interleaved, one block at a
 * time. The constructor fixes the block size and opens a source per channel; each Next then takes
 * the same number of bytes from every source and interleaves them into one buffer, which the
 * following call overwrites. ThrowIfChanged passes the question on to the sources and is meant for
 * after the last block.
 */
#include "InterleavingReader.h"

#include "Interleave.h"

#include <algorithm>

namespace twinlace {
namespace {

// Frames in one block: one or two channels read BlockBytes each, and more
// share a pair's room, so memory stays the same.
// A short file's block is the whole file.
std::size_t FramesPerBlock(std::size_t channels, std::size_t sampleBytes, std::int64_t totalFrames) {
    const std::size_t sharing = std::max<std::size_t>(channels, 2);
    // Six channels of 3-byte samples get 2 * BlockBytes / 18 frames, so together they fill no more
    // than two blocks' room. At least one frame remains however many channels share it.
    const std::size_t most = std::max<std::size_t>(1, 2 * TChannelSource::BlockBytes / (sharing * sampleBytes));
    // A total of 0 still gives a block of one frame, though Next then returns nothing.
    return static_cast<std::size_t>(std::clamp<std::int64_t>(totalFrames, 1, static_cast<std::int64_t>(most)));
}

}  // namespace

TInterleavingReader::TInterleavingReader(const std::vector<TChannelData>& channels, std::int64_t totalFrames,
                                         std::size_t sampleBytes)
    : totalFrames_(totalFrames),
      sampleBytes_(sampleBytes),
      framesPerBlock_(FramesPerBlock(channels.size(), sampleBytes, totalFrames)),
      frames_(channels.size() * framesPerBlock_ * sampleBytes) {
    for (const auto& channel : channels)
        sources_.push_back(std::make_unique<TChannelSource>(channel.path, channel.position,
                                                            static_cast<std::uint64_t>(totalFrames) * sampleBytes,
                                                            framesPerBlock_ * sampleBytes, channel.planned));
    blockStarts_.resize(sources_.size());
}

std::optional<TInterleavingReader::TBlock> TInterleavingReader::Next() {
    if (done_ >= totalFrames_) return std::nullopt;
    // The last block may be shorter: 1000 frames in blocks of 400 come as 400, 400 and 200.
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(framesPerBlock_), totalFrames_ - done_));
    for (std::size_t channel = 0; channel < sources_.size(); ++channel)
        blockStarts_[channel] = sources_[channel]->Next(count * sampleBytes_);
    Interleave(blockStarts_.data(), blockStarts_.size(), frames_.data(), count, sampleBytes_);
    done_ += static_cast<std::int64_t>(count);
    return TBlock{frames_.data(), count};
}

void TInterleavingReader::ThrowIfChanged() const {
    for (const auto& source : sources_) source->ThrowIfChanged();
}

}  // namespace twinlace
