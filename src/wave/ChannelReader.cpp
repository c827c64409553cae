/*
 * Reads two channel files in step on a background thread into a ring of three slots, which Next()
 * hands out in the order they were filled. The counters, flags and failure_ are shared under
 * mutex_, and changed_ wakes whichever side is waiting. Sample bytes are read and used outside the
 * lock, because filled_ decides which thread may touch a slot.
 */
#include "ChannelReader.h"

#include <algorithm>
#include <utility>

namespace twinlace {

TChannelReader::TChannelReader(const std::filesystem::path& leftPath, const TWaveInfo& left,
                               const std::filesystem::path& rightPath, const TWaveInfo& right,
                               std::int64_t totalFrames, std::size_t sampleBytes, std::size_t framesPerBlock)
    : leftFile_(leftPath),
      rightFile_(rightPath),
      totalFrames_(totalFrames),
      sampleBytes_(sampleBytes),
      framesPerBlock_(framesPerBlock),
      slots_(SlotCount) {
    leftFile_.Seek(left.DataPosition);
    rightFile_.Seek(right.DataPosition);
    for (auto& slot : slots_) {
        slot.left.resize(framesPerBlock * sampleBytes);
        slot.right.resize(framesPerBlock * sampleBytes);
    }
    thread_ = std::thread(&TChannelReader::Read, this);
}

TChannelReader::~TChannelReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Wakes a reader waiting for a free slot; one in the middle of a block finishes that block
    // before it sees stopping_, and join() waits for it.
    changed_.notify_all();
    thread_.join();
}

void TChannelReader::Read() {
    try {
        std::size_t slotIndex = 0;
        for (std::int64_t done = 0; done < totalFrames_;) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stopping_ || filled_ < SlotCount; });
                if (stopping_) return;
            }
            // The slot is ours until it is counted as filled.
            TSlot& slot = slots_[slotIndex];
            // The last block may be shorter: 10 frames at 4 per block come as 4, 4 and 2.
            slot.frames = static_cast<std::size_t>(std::min<std::int64_t>(
                static_cast<std::int64_t>(framesPerBlock_), totalFrames_ - done));
            leftFile_.ReadExactly(slot.left.data(), slot.frames * sampleBytes_);
            rightFile_.ReadExactly(slot.right.data(), slot.frames * sampleBytes_);
            done += static_cast<std::int64_t>(slot.frames);
            slotIndex = (slotIndex + 1) % SlotCount;
            {
                std::lock_guard lock(mutex_);
                ++filled_;
            }
            changed_.notify_all();
        }
        std::lock_guard lock(mutex_);
        finished_ = true;
    } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
    }
    changed_.notify_all();
}

std::optional<TChannelReader::TBlock> TChannelReader::Next() {
    std::unique_lock lock(mutex_);
    // The caller's slot still counts in filled_ until here, so the reader cannot overwrite bytes
    // in use.
    if (std::exchange(handedOut_, false)) {
        --filled_;
        nextToHand_ = (nextToHand_ + 1) % SlotCount;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return failure_ || filled_ > 0 || finished_; });
    // A failure goes ahead of blocks still waiting, and failure_ stays set, so later calls throw
    // too.
    if (failure_) std::rethrow_exception(failure_);
    if (filled_ == 0) return std::nullopt;
    handedOut_ = true;
    const TSlot& slot = slots_[nextToHand_];
    return TBlock{slot.left.data(), slot.right.data(), slot.frames};
}

}  // namespace twinlace
