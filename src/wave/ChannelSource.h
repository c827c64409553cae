#pragma once

#include "FileIo.h"
#include "MappedFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace twinlace {

// The samples of one channel file, block after block from its data chunk.
// Where the system allows, the file is mapped a window at a time and blocks
// are handed out in place, with no copy; elsewhere they are read into a
// buffer. Either way memory stays a few MiB whatever the length.
class TChannelSource {
public:
    enum class TAccess { MapWherePossible, Read };

    // Opens the file; throws TWaveError naming it when it cannot be opened or
    // no longer holds `dataBytes` bytes from `dataPosition`.
    TChannelSource(const std::filesystem::path& path, std::int64_t dataPosition, std::uint64_t dataBytes,
                   TAccess access = TAccess::MapWherePossible);
    TChannelSource(const TChannelSource&) = delete;
    TChannelSource& operator=(const TChannelSource&) = delete;

    // The next `bytes` bytes of samples (at most BlockBytes), valid until the
    // next call. Mapped bytes are read only inside TouchMappedGuarded.
    const unsigned char* Next(std::size_t bytes);

    // Whether the file is now shorter than its samples (after a bus error).
    bool HasShrunk() const;
    bool IsMapped() const { return mapped_ != nullptr; }
    const std::filesystem::path& Path() const { return path_; }

    static constexpr std::size_t BlockBytes = 256 * 1024;

private:
    std::filesystem::path path_;
    std::int64_t position_;  // byte offset in the file of the next block
    std::int64_t end_;       // one past the last byte of samples
    std::unique_ptr<TMappedFile> mapped_;
    // Read access, where the file is not mapped.
    std::optional<TInputFile> file_;
    std::vector<unsigned char> buffer_;
};

}  // namespace twinlace
