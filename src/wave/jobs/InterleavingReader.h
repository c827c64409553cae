#pragma once

#include "ByteBuffer.h"
#include "ChannelSource.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace twinlace {

// Where one channel's samples are.
struct TChannelData {
    std::filesystem::path path;
    std::int64_t position;  // byte offset of the data chunk's body
    TFileState planned;     // as the plan found it
};

// Reads every channel block after block and interleaves each block into one
// buffer. It works on the caller's thread: the samples then go from the read
// to the interleave to the write on one core, whose cache holds them, which
// costs less than handing blocks between threads. Memory stays a few blocks
// whatever the length.
class TInterleavingReader {
public:
    struct TBlock {
        const unsigned char* bytes;  // one sample of each channel, frame after frame
        std::size_t frames;
    };

    // Opens every file (throwing TWaveError at once when one cannot be opened
    // or has become shorter, TChangedWhileRead when one is not as planned)
    // for `totalFrames` frames of `sampleBytes` bytes per channel from their
    // data chunks.
    TInterleavingReader(const std::vector<TChannelData>& channels, std::int64_t totalFrames, std::size_t sampleBytes);

    // The next block, valid until the next call; nothing after the last.
    std::optional<TBlock> Next();
    // Throws TChangedWhileRead when a file is no longer as planned.
    void ThrowIfChanged() const;

private:
    std::vector<std::unique_ptr<TChannelSource>> sources_;
    std::vector<const unsigned char*> blockStarts_;  // each channel's part of the block being made
    const std::int64_t totalFrames_;
    const std::size_t sampleBytes_, framesPerBlock_;
    TByteBuffer frames_;
    std::int64_t done_ = 0;
};

}  // namespace twinlace
