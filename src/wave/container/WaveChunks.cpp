#include "WaveChunks.h"

#include "ByteBuffer.h"
#include "ByteOrder.h"
#include "WaveFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace twinlace {
namespace {

namespace wf = wave_format;

constexpr std::size_t RiffHeaderBytes = 12;  // "RIFF", its size, "WAVE"
constexpr std::size_t RiffChunkHeaderBytes = 8;
constexpr std::size_t W64HeaderBytes = 40;   // riff GUID, 64-bit size, wave GUID
constexpr std::size_t W64ChunkHeaderBytes = 24;  // GUID, 64-bit size that counts the header too
constexpr std::int64_t W64Alignment = 8;
constexpr std::size_t Ds64EntryBytes = 12;     // identifier, 64-bit size
constexpr std::uint32_t MostDs64Entries = 64;  // real files list one or two; a lying count must not cost time
constexpr std::size_t BufferBytes = 64 * 1024;

// W64 names its chunks by GUIDs; those of RIFF's chunks are the four
// characters followed by these twelve bytes.
constexpr std::array<unsigned char, 12> W64ChunkGuidTail = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1,
                                                           0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
constexpr std::array<unsigned char, 16> W64RiffGuid = {0x72, 0x69, 0x66, 0x66, 0x2E, 0x91, 0xCF, 0x11,
                                                       0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};

// Reads a stream in large blocks and serves small pieces of it, so that a
// file packed with chunks costs one read per block, not one per chunk.
class TBufferedStream {
public:
    TBufferedStream(std::istream& in, std::int64_t length)
        : in_(in), length_(length), buffer_(static_cast<std::size_t>(std::clamp<std::int64_t>(length, 0, BufferBytes))) {}

    // The `count` bytes at `offset`, or nothing where the stream ends before them.
    const unsigned char* At(std::int64_t offset, std::size_t count) {
        if (offset < 0 || offset + static_cast<std::int64_t>(count) > length_) return nullptr;
        if (offset < start_ || offset + static_cast<std::int64_t>(count) > start_ + static_cast<std::int64_t>(filled_)) {
            const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(BufferBytes, length_ - offset));
            start_ = offset;
            filled_ = ReadAt(in_, offset, buffer_.data(), wanted);
            if (filled_ < count) return nullptr;
        }
        return buffer_.data() + (offset - start_);
    }

private:
    std::istream& in_;
    std::int64_t length_;
    TByteBuffer buffer_;
    std::int64_t start_ = 0;
    std::size_t filled_ = 0;
};

bool HasIdentifier(const unsigned char* bytes, std::string_view id) {
    return std::memcmp(bytes, id.data(), 4) == 0;
}

std::optional<TContainer> RiffContainerOf(const unsigned char* header) {
    if (!HasIdentifier(header + 8, "WAVE")) return std::nullopt;
    if (HasIdentifier(header, "RIFF")) return TContainer::Riff;
    if (HasIdentifier(header, "RF64")) return TContainer::Rf64;
    if (HasIdentifier(header, "BW64")) return TContainer::Bw64;
    return std::nullopt;
}

bool IsW64(const unsigned char* header) {
    return std::memcmp(header, W64RiffGuid.data(), W64RiffGuid.size()) == 0 && HasIdentifier(header + 24, "wave") &&
           std::memcmp(header + 28, W64ChunkGuidTail.data(), W64ChunkGuidTail.size()) == 0;
}

// The 64-bit sizes of an RF64 or BW64 file's ds64 chunk: a chunk whose 32-bit
// size field holds 0xFFFFFFFF takes its size from here.
struct TLargeChunkSizes {
    std::optional<std::uint64_t> data;
    std::vector<std::pair<std::string, std::uint64_t>> others;  // identifier, bytes

    std::optional<std::uint64_t> SizeOf(std::string_view id) const {
        if (id == "data") return data;
        for (const auto& [entryId, size] : others)
            if (entryId == id) return size;
        return std::nullopt;
    }
};

// The ds64 body's data size and table, entries only as far as the chunk and
// the file really hold them.
TLargeChunkSizes ReadDs64(TBufferedStream& bytes, const TChunkLocation& ds64) {
    if (ds64.size < wf::Ds64FixedBytes) return {};
    const unsigned char* fixed = bytes.At(ds64.position, wf::Ds64FixedBytes);
    if (fixed == nullptr) return {};
    TLargeChunkSizes sizes;
    sizes.data = ReadLe64(fixed + 8);
    const std::uint64_t entriesInChunk = (ds64.size - wf::Ds64FixedBytes) / Ds64EntryBytes;
    const std::uint64_t entries = std::min<std::uint64_t>({ReadLe32(fixed + 24), entriesInChunk, MostDs64Entries});
    for (std::uint64_t i = 0; i < entries; ++i) {
        const unsigned char* entry =
            bytes.At(ds64.position + wf::Ds64FixedBytes + static_cast<std::int64_t>(i * Ds64EntryBytes), Ds64EntryBytes);
        if (entry == nullptr) break;
        sizes.others.emplace_back(std::string(reinterpret_cast<const char*>(entry), 4), ReadLe64(entry + 4));
    }
    return sizes;
}

void WalkRiff(TBufferedStream& bytes, std::int64_t length, bool hasDs64, const TChunkVisitor& visit) {
    TLargeChunkSizes largeSizes;
    std::int64_t position = RiffHeaderBytes;
    // Each pass moves at least one header forward, so the walk is linear in the chunks.
    while (const unsigned char* header = bytes.At(position, RiffChunkHeaderBytes)) {
        const std::string id(reinterpret_cast<const char*>(header), 4);
        std::uint64_t size = ReadLe32(header + 4);
        if (size == wf::SizeInDs64) size = largeSizes.SizeOf(id).value_or(size);
        const std::int64_t body = position + static_cast<std::int64_t>(RiffChunkHeaderBytes);
        const TChunkLocation chunk{body, size};
        if (hasDs64 && id == "ds64" && !largeSizes.data) largeSizes = ReadDs64(bytes, chunk);
        if (visit(id, chunk)) return;
        // A size past the end of the stream ends the walk (and keeps the sum in range).
        if (size > static_cast<std::uint64_t>(length - body)) return;
        position = body + static_cast<std::int64_t>(size);
        // An odd-sized chunk is followed by a pad byte; some writers forget it,
        // so it is stepped over only when it is really there as a zero.
        if (size % 2 == 1) {
            const unsigned char* pad = bytes.At(position, 1);
            if (pad != nullptr && *pad == 0) ++position;
        }
    }
}

void WalkW64(TBufferedStream& bytes, std::int64_t length, const TChunkVisitor& visit) {
    std::int64_t position = W64HeaderBytes;
    while (const unsigned char* header = bytes.At(position, W64ChunkHeaderBytes)) {
        const bool riffChunk = std::memcmp(header + 4, W64ChunkGuidTail.data(), W64ChunkGuidTail.size()) == 0;
        const std::string id = riffChunk ? std::string(reinterpret_cast<const char*>(header), 4) : std::string();
        const std::uint64_t size = ReadLe64(header + 16);
        if (size < W64ChunkHeaderBytes) return;
        const std::int64_t body = position + static_cast<std::int64_t>(W64ChunkHeaderBytes);
        const TChunkLocation chunk{body, size - W64ChunkHeaderBytes};
        if (visit(id, chunk)) return;
        if (size > static_cast<std::uint64_t>(length - position)) return;
        const std::int64_t end = position + static_cast<std::int64_t>(size);
        position = end + (W64Alignment - end % W64Alignment) % W64Alignment;
    }
}

}  // namespace

std::optional<TContainer> WalkWaveChunks(std::istream& in, std::int64_t streamLength, const TChunkVisitor& visit) {
    TBufferedStream bytes(in, streamLength);
    if (const unsigned char* header = bytes.At(0, W64HeaderBytes); header != nullptr && IsW64(header)) {
        WalkW64(bytes, streamLength, visit);
        return TContainer::W64;
    }
    const unsigned char* header = bytes.At(0, RiffHeaderBytes);
    const auto container = header != nullptr ? RiffContainerOf(header) : std::nullopt;
    if (container) WalkRiff(bytes, streamLength, *container != TContainer::Riff, visit);
    return container;
}

}  // namespace twinlace
