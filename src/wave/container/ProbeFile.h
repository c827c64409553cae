#pragma once

#include "FileIo.h"
#include "Messages.h"
#include "WaveError.h"
#include "WaveInfo.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string_view>

namespace twinlace {

struct TChunkLocation {
    std::int64_t position;  // byte offset of the chunk's body
    std::uint64_t size;     // bytes, as the size field (or, behind 0xFFFFFFFF, ds64) states them
};

// The first chunk whose identifier is exactly `id` (four characters), or nothing.
std::optional<TChunkLocation> FindChunk(std::istream& in, std::int64_t streamLength, std::string_view id);

// Reads up to `count` bytes at `offset`; gives how many arrived, fewer only at
// the end of the stream. A seek or read that fails throws TReadError.
std::size_t ReadAt(std::istream& in, std::int64_t offset, unsigned char* into, std::size_t count);

// The length of the stream, in bytes; throws TReadError when it cannot be told.
std::int64_t StreamLength(std::istream& in);

// Throws TWaveError("Cannot open file <path>: ...") for a missing file and
// for anything but a regular file, which could not be read to its end.
void CheckCanProbe(const std::filesystem::path& path);

// Runs `probe` on the file at `path`, opened once (walk its Stream(), read
// its samples); a read that fails inside the walk is reported as "Cannot read
// file <path>: <reason>".
template <typename TProbe>
auto ProbeFile(const std::filesystem::path& path, TProbe probe) {
    CheckCanProbe(path);
    TInputFile file(path);
    try {
        return probe(file);
    } catch (const TReadError& failure) {
        throw TWaveError(messages::CannotRead(path, failure.what()));
    }
}

}  // namespace twinlace
