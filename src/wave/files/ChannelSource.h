#pragma once

#include "ByteBuffer.h"
#include "FileIo.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace twinlace {

// The samples of one channel file, read block after block from its data
// chunk into a buffer of its own. Memory stays one block whatever the length,
// and a short file's samples take no more.
class TChannelSource {
public:
    // Opens the file; throws TWaveError naming it when it cannot be opened or
    // no longer holds `dataBytes` bytes from `dataPosition`, and
    // TChangedWhileRead when it is no longer as `planned` says, if given.
    TChannelSource(const std::filesystem::path& path, std::int64_t dataPosition, std::uint64_t dataBytes,
                   std::size_t blockBytes = BlockBytes, const std::optional<TFileState>& planned = std::nullopt);

    // The next `bytes` bytes of samples (at most a block), valid until the
    // next call. A file that has become shorter meanwhile is a failure naming it.
    const unsigned char* Next(std::size_t bytes);
    // Throws TChangedWhileRead when the file is no longer as planned: asked
    // once all is read and written, before the output gets its name.
    void ThrowIfChanged() const;

    // Large enough that a read costs little beside its copy, small enough
    // that two or more files and their interleave stay in a few MiB.
    static constexpr std::size_t BlockBytes = 256 * 1024;

private:
    std::filesystem::path path_;
    std::int64_t position_;  // byte offset in the file of the next block
    std::int64_t end_;       // one past the last byte of samples
    TInputFile file_;
    TByteBuffer buffer_;
    std::optional<TFileState> planned_;
};

}  // namespace twinlace
