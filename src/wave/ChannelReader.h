#pragma once

#include "FileIo.h"
#include "WaveInfo.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace twinlace {

// Reads the samples of both channels ahead, block after block, on a thread of
// its own, so that the disk is busy while the blocks before are interleaved
// and written. Memory stays a few blocks whatever the length.
class TChannelReader {
public:
    struct TBlock {
        const unsigned char* left;
        const unsigned char* right;
        std::size_t frames;
    };

    // Opens both files (throwing TWaveError at once when one cannot be
    // opened) and starts reading `totalFrames` frames of `sampleBytes` bytes
    // per channel from their data chunks.
    TChannelReader(const std::filesystem::path& leftPath, const TWaveInfo& left,
                   const std::filesystem::path& rightPath, const TWaveInfo& right, std::int64_t totalFrames,
                   std::size_t sampleBytes, std::size_t framesPerBlock);
    TChannelReader(const TChannelReader&) = delete;
    TChannelReader& operator=(const TChannelReader&) = delete;
    ~TChannelReader();

    // The next block, once the one handed out before is given back by this
    // call; nothing after the last. A failure of the reading thread is thrown here.
    std::optional<TBlock> Next();

private:
    struct TSlot {
        std::vector<unsigned char> left, right;
        std::size_t frames = 0;
    };
    static constexpr std::size_t SlotCount = 3;

    void Read();

    TInputFile leftFile_, rightFile_;
    const std::int64_t totalFrames_;
    const std::size_t sampleBytes_, framesPerBlock_;
    std::vector<TSlot> slots_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t filled_ = 0;     // slots read and not yet given back
    std::size_t nextToHand_ = 0;  // the slot Next() hands out next
    bool handedOut_ = false;     // a slot is out with the caller
    bool finished_ = false;      // every block has been read
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;  // last: it starts once everything above is ready
};

}  // namespace twinlace
