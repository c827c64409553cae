#include "InterleavingReader.h"

#include "BusErrorGuard.h"
#include "Interleave.h"
#include "Messages.h"
#include "WaveError.h"

#include <algorithm>
#include <utility>

namespace twinlace {

TInterleavingReader::TInterleavingReader(const std::filesystem::path& leftPath, const TWaveInfo& left,
                                         const std::filesystem::path& rightPath, const TWaveInfo& right,
                                         std::int64_t totalFrames, std::size_t sampleBytes,
                                         TChannelSource::TAccess access)
    : left_(leftPath, left.DataPosition, static_cast<std::uint64_t>(totalFrames) * sampleBytes, access),
      right_(rightPath, right.DataPosition, static_cast<std::uint64_t>(totalFrames) * sampleBytes, access),
      totalFrames_(totalFrames),
      sampleBytes_(sampleBytes),
      framesPerBlock_(std::max<std::size_t>(1, TChannelSource::BlockBytes / sampleBytes)),
      slots_(SlotCount) {
    for (auto& slot : slots_) slot.stereo.resize(2 * framesPerBlock_ * sampleBytes_);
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
    const std::size_t bytes = slot.frames * sampleBytes_;
    const unsigned char* left = left_.Next(bytes);
    const unsigned char* right = right_.Next(bytes);
    if (TouchMappedGuarded([&] { Interleave(left, right, slot.stereo.data(), slot.frames, sampleBytes_); })) return;
    // Another program shrank a file while it was being read.
    const TChannelSource& shrunk = right_.HasShrunk() && !left_.HasShrunk() ? right_ : left_;
    throw TWaveError(messages::CannotRead(shrunk.Path(), messages::FileEndedEarly));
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
            slot.frames = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(framesPerBlock_), totalFrames_ - done));
            Fill(slot);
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

std::optional<TInterleavingReader::TBlock> TInterleavingReader::Next() {
    std::unique_lock lock(mutex_);
    if (std::exchange(handedOut_, false)) {
        --filled_;
        nextToHand_ = (nextToHand_ + 1) % SlotCount;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return failure_ || filled_ > 0 || finished_; });
    if (failure_) std::rethrow_exception(failure_);
    if (filled_ == 0) return std::nullopt;
    handedOut_ = true;
    const TSlot& slot = slots_[nextToHand_];
    return TBlock{slot.stereo.data(), slot.frames};
}

}  // namespace twinlace
