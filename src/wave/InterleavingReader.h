#pragma once

#include "ChannelSource.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace twinlace {

// Where one channel's samples are.
struct TChannelData {
    std::filesystem::path path;
    std::int64_t position;  // byte offset of the data chunk's body
};

// Interleaves the samples of every channel ahead, block after block, on a
// thread of its own, so that reading and interleaving go on while the caller
// writes the blocks before. Memory stays a few blocks whatever the length.
class TInterleavingReader {
public:
    struct TBlock {
        const unsigned char* bytes;  // one sample of each channel, frame after frame
        std::size_t frames;
    };

    // Opens every file (throwing TWaveError at once when one cannot be opened
    // or has become shorter) and starts on `totalFrames` frames of
    // `sampleBytes` bytes per channel from their data chunks.
    TInterleavingReader(const std::vector<TChannelData>& channels, std::int64_t totalFrames, std::size_t sampleBytes);
    TInterleavingReader(const TInterleavingReader&) = delete;
    TInterleavingReader& operator=(const TInterleavingReader&) = delete;
    ~TInterleavingReader();

    // The next block, once the one handed out before is given back by this
    // call; nothing after the last. A failure of the reading thread is thrown here.
    std::optional<TBlock> Next();

private:
    struct TSlot {
        std::vector<unsigned char> frames;
        std::size_t count = 0;
    };
    static constexpr std::size_t SlotCount = 3;

    void Run();
    void Fill(TSlot& slot);

    std::vector<std::unique_ptr<TChannelSource>> sources_;
    std::vector<const unsigned char*> blockStarts_;  // each channel's part of the block being made
    const std::int64_t totalFrames_;
    const std::size_t sampleBytes_, framesPerBlock_;
    std::vector<TSlot> slots_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t filled_ = 0;      // slots made and not yet given back
    std::size_t nextToHand_ = 0;  // the slot Next() hands out next
    bool handedOut_ = false;      // a slot is out with the caller
    bool finished_ = false;       // every block has been made
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;  // last: it starts once everything above is ready
};

}  // namespace twinlace
