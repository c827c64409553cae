/*
 * Takes an equal run of frames from every channel source and merges them into one buffer on a
 * background thread. Run() fills three slots in rotation and Next() hands them out in the same
 * order. Both take the lock only for the shared counters and flags, and filled_ includes the slot
 * the caller still holds, so Run() leaves that one alone.
 */
#include "InterleavingReader.h"

#include "Interleave.h"
#include "Messages.h"
#include "WaveError.h"

#include <algorithm>
#include <utility>

namespace twinlace {

namespace {

// Frames in one block: one or two channels read BlockBytes each, and more
// share a pair's room, so memory stays the same.
std::size_t FramesPerBlock(std::size_t channels, std::size_t sampleBytes) {
    // Counting a single channel as two keeps its request within what TChannelSource::Next()
    // accepts: 2-byte mono gives 524288 / 4 = 131072 frames, exactly BlockBytes. Six channels of 3
    // bytes get 524288 / 18 = 29127 frames.
    const std::size_t sharing = std::max<std::size_t>(channels, 2);
    // At least one frame, since with zero the loop in Run() would never advance.
    return std::max<std::size_t>(1, 2 * TChannelSource::BlockBytes / (sharing * sampleBytes));
}

}  // namespace

TInterleavingReader::TInterleavingReader(const std::vector<TChannelData>& channels, std::int64_t totalFrames,
                                         std::size_t sampleBytes)
    : totalFrames_(totalFrames),
      sampleBytes_(sampleBytes),
      framesPerBlock_(FramesPerBlock(channels.size(), sampleBytes)),
      slots_(SlotCount) {
    // Opened before the thread starts, so a source that throws leaves no thread to join.
    for (const auto& channel : channels)
        sources_.push_back(std::make_unique<TChannelSource>(
            channel.path, channel.position, static_cast<std::uint64_t>(totalFrames) * sampleBytes));
    blockStarts_.resize(sources_.size());
    for (auto& slot : slots_) slot.frames.resize(channels.size() * framesPerBlock_ * sampleBytes_);
    thread_ = std::thread(&TInterleavingReader::Run, this);
}

TInterleavingReader::~TInterleavingReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TInterleavingReader::Fill(TSlot& slot) {
    const std::size_t bytes = slot.count * sampleBytes_;
    // Every source moves on by the same number of bytes, which keeps the channels aligned.
    for (std::size_t channel = 0; channel < sources_.size(); ++channel) blockStarts_[channel] = sources_[channel]->Next(bytes);
    Interleave(blockStarts_.data(), blockStarts_.size(), slot.frames.data(), slot.count, sampleBytes_);
}

void TInterleavingReader::Run() {
    try {
        std::size_t slotIndex = 0;
        for (std::int64_t done = 0; done < totalFrames_;) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stopping_ || filled_ < SlotCount; });
                if (stopping_) return;
            }
            // The slot is this thread's until it is counted as filled.
            TSlot& slot = slots_[slotIndex];
            slot.count = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(framesPerBlock_), totalFrames_ - done));
            Fill(slot);
            done += static_cast<std::int64_t>(slot.count);
            slotIndex = (slotIndex + 1) % SlotCount;
            {
                std::lock_guard lock(mutex_);
                ++filled_;
            }
            changed_.notify_all();
        }
        // Set under the lock, so the change cannot fall between Next() testing its condition and
        // going to sleep, where the wake-up would be lost.
        std::lock_guard lock(mutex_);
        finished_ = true;
    } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
    }
    changed_.notify_all();
}

std::optional<TInterleavingReader::TBlock> TInterleavingReader::Next() {
    std::unique_lock lock(mutex_);
    if (std::exchange(handedOut_, false)) {
        --filled_;
        nextToHand_ = (nextToHand_ + 1) % SlotCount;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return failure_ || filled_ > 0 || finished_; });
    if (failure_) std::rethrow_exception(failure_);
    // Reached with nothing filled only once finished_ is set, so the remaining blocks go out
    // before the end is reported.
    if (filled_ == 0) return std::nullopt;
    handedOut_ = true;
    const TSlot& slot = slots_[nextToHand_];
    return TBlock{slot.frames.data(), slot.count};
}

}  // namespace twinlace
