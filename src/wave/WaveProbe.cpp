#include "WaveInfo.h"

#include "ByteOrder.h"
#include "Messages.h"
#include "WaveError.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <istream>

namespace twinlace {
namespace {

constexpr std::int64_t FirstChunkOffset = 12;  // behind "RIFF", its size and "WAVE"
constexpr std::size_t ChunkHeaderBytes = 8;
constexpr std::size_t FmtFieldBytes = 16;

// Reads up to `count` bytes at `offset`; gives how many arrived.
std::size_t ReadAt(std::istream& in, std::int64_t offset, unsigned char* into, std::size_t count) {
    in.clear();
    in.seekg(offset);
    if (!in) return 0;
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(in.gcount());
}

std::int64_t StreamLength(std::istream& in) {
    in.clear();
    in.seekg(0, std::ios::end);
    const auto end = static_cast<std::int64_t>(in.tellg());
    return end < 0 ? 0 : end;
}

bool HasIdentifier(const unsigned char* bytes, std::string_view id) {
    return id.size() == 4 && std::memcmp(bytes, id.data(), 4) == 0;
}

}  // namespace

std::optional<TChunkLocation> FindChunk(std::istream& in, std::int64_t streamLength, std::string_view id) {
    std::int64_t position = FirstChunkOffset;
    std::array<unsigned char, ChunkHeaderBytes> header{};
    // Each pass moves at least one header forward, so the walk is linear in the chunks.
    while (position + static_cast<std::int64_t>(ChunkHeaderBytes) <= streamLength) {
        if (ReadAt(in, position, header.data(), header.size()) != header.size()) return std::nullopt;
        const std::uint32_t size = ReadLe32(header.data() + 4);
        const std::int64_t body = position + static_cast<std::int64_t>(ChunkHeaderBytes);
        if (HasIdentifier(header.data(), id)) return TChunkLocation{body, size};
        position = body + size;
        // An odd-sized chunk is followed by a pad byte; some writers forget it,
        // so it is stepped over only when it is really there as a zero.
        if (size % 2 == 1 && position < streamLength) {
            unsigned char pad = 1;
            if (ReadAt(in, position, &pad, 1) == 1 && pad == 0) ++position;
        }
    }
    return std::nullopt;
}

TWaveInfo ReadWaveInfo(std::istream& in) {
    const std::int64_t length = StreamLength(in);
    std::array<unsigned char, FirstChunkOffset> riff{};
    if (ReadAt(in, 0, riff.data(), riff.size()) != riff.size()) return {};
    if (!HasIdentifier(riff.data(), "RIFF") || !HasIdentifier(riff.data() + 8, "WAVE")) return {};

    const auto fmt = FindChunk(in, length, "fmt ");
    if (!fmt) return {};
    // Fields that a short fmt chunk (or a short file) does not hold stay zero.
    std::array<unsigned char, FmtFieldBytes> fields{};
    ReadAt(in, fmt->position, fields.data(), std::min<std::size_t>(fmt->size, fields.size()));

    TWaveInfo info;
    info.wFormatTag = ReadLe16(&fields[0]);
    info.nChannels = ReadLe16(&fields[2]);
    info.nSamplesPerSec = ReadLe32(&fields[4]);
    info.nAvgBytesPerSec = ReadLe32(&fields[8]);
    info.nBlockAlign = ReadLe16(&fields[12]);
    info.wBitsPerSample = static_cast<std::int16_t>(ReadLe16(&fields[14]));

    if (const auto data = FindChunk(in, length, "data")) {
        // A truncated recording, or the 0xFFFFFFFF of a streaming writer, claims
        // more than is there: count only the bytes the file really holds.
        info.DataPosition = data->position;
        info.DataSize = std::min<std::int64_t>(data->size, std::max<std::int64_t>(0, length - data->position));
    } else {
        info.DataPosition = NoDataChunk;
        info.DataSize = NoDataChunk;
    }
    return info;
}

TWaveInfo ReadWaveInfo(const std::filesystem::path& path) {
    // Only a regular file can be read to its end; a folder or a pipe is refused
    // here rather than read as empty or waited on for ever.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) throw TWaveError(messages::CannotOpen(path));
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw TWaveError(messages::CannotOpen(path));
    return ReadWaveInfo(in);
}

}  // namespace twinlace
