#include "WaveInfo.h"

#include "ByteOrder.h"
#include "Messages.h"
#include "ProbeFile.h"
#include "WaveError.h"
#include "WaveFormat.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstring>
#include <fstream>
#include <istream>

namespace twinlace {
namespace {

namespace wf = wave_format;

constexpr std::int64_t FirstChunkOffset = 12;  // behind "RIFF", its size and "WAVE"
constexpr std::size_t ChunkHeaderBytes = 8;
constexpr std::size_t Ds64EntryBytes = 12;     // identifier, 64-bit size
constexpr std::uint32_t MostDs64Entries = 64;  // real files list one or two; a lying count must not cost time

std::string SystemReason() {
    return errno != 0 ? std::strerror(errno) : "the read failed";
}

bool HasIdentifier(const unsigned char* bytes, std::string_view id) {
    return id.size() == 4 && std::memcmp(bytes, id.data(), 4) == 0;
}

std::optional<TContainer> ContainerOf(const unsigned char* magic) {
    if (HasIdentifier(magic, "RIFF")) return TContainer::Riff;
    if (HasIdentifier(magic, "RF64")) return TContainer::Rf64;
    if (HasIdentifier(magic, "BW64")) return TContainer::Bw64;
    return std::nullopt;
}

// The ds64 chunk's data size and table; entries only as far as the chunk
// and the file really hold them. Without a usable ds64 nothing is known.
TLargeChunkSizes ReadDs64(std::istream& in, std::int64_t length) {
    const auto ds64 = FindChunk(in, length, "ds64");
    if (!ds64 || ds64->size < wf::Ds64FixedBytes) return {};
    std::array<unsigned char, wf::Ds64FixedBytes> fixed{};
    if (ReadAt(in, ds64->position, fixed.data(), fixed.size()) != fixed.size()) return {};

    TLargeChunkSizes sizes;
    sizes.data = ReadLe64(&fixed[8]);
    const std::uint64_t entriesInChunk = (ds64->size - wf::Ds64FixedBytes) / Ds64EntryBytes;
    const std::uint64_t entries = std::min<std::uint64_t>({ReadLe32(&fixed[24]), entriesInChunk, MostDs64Entries});
    for (std::uint64_t i = 0; i < entries; ++i) {
        std::array<unsigned char, Ds64EntryBytes> entry{};
        const std::int64_t at = ds64->position + wf::Ds64FixedBytes + static_cast<std::int64_t>(i * Ds64EntryBytes);
        if (at + static_cast<std::int64_t>(Ds64EntryBytes) > length) break;
        if (ReadAt(in, at, entry.data(), entry.size()) != entry.size()) break;
        sizes.others.emplace_back(std::string(reinterpret_cast<const char*>(entry.data()), 4), ReadLe64(&entry[4]));
    }
    return sizes;
}

// The coding and valid bits that a fmt body of `fmtBytes` bytes states.
void ReadCoding(const unsigned char* fmt, std::uint64_t fmtBytes, TWaveInfo& info) {
    const bool floatSize = info.wBitsPerSample == 32 || info.wBitsPerSample == 64;
    switch (info.wFormatTag) {
    case wf::PcmTag:
        info.Coding = TSampleCoding::Integer;
        info.wValidBitsPerSample = static_cast<std::uint16_t>(std::max<std::int16_t>(0, info.wBitsPerSample));
        return;
    case wf::IeeeFloatTag:
        if (!floatSize) return;
        info.Coding = TSampleCoding::Float;
        info.wValidBitsPerSample = static_cast<std::uint16_t>(info.wBitsPerSample);
        return;
    case wf::ExtensibleTag: {
        if (fmtBytes < wf::ExtensibleFmtBytes || info.wBitsPerSample <= 0) return;
        const auto container = static_cast<std::uint16_t>(info.wBitsPerSample);
        const std::uint16_t stated = ReadLe16(fmt + 18);
        // Zero valid bits is read as "all of them", as common readers do.
        const std::uint16_t valid = stated == 0 ? container : stated;
        if (valid > container) return;
        if (std::memcmp(fmt + 24, wf::PcmSubFormat.data(), wf::PcmSubFormat.size()) == 0)
            info.Coding = TSampleCoding::Integer;
        else if (std::memcmp(fmt + 24, wf::IeeeFloatSubFormat.data(), wf::IeeeFloatSubFormat.size()) == 0 && floatSize)
            info.Coding = TSampleCoding::Float;
        else
            return;
        info.wValidBitsPerSample = valid;
        return;
    }
    default:
        return;
    }
}

}  // namespace

std::size_t ReadAt(std::istream& in, std::int64_t offset, unsigned char* into, std::size_t count) {
    errno = 0;
    in.clear();
    in.seekg(offset);
    if (!in) throw TReadError(SystemReason());
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    // A short read is the end of the file; a bad stream is the system failing.
    if (in.bad()) throw TReadError(SystemReason());
    return static_cast<std::size_t>(in.gcount());
}

std::int64_t StreamLength(std::istream& in) {
    errno = 0;
    in.clear();
    in.seekg(0, std::ios::end);
    const auto end = static_cast<std::int64_t>(in.tellg());
    if (!in || end < 0) throw TReadError(SystemReason());
    return end;
}

TLargeChunkSizes ReadLargeChunkSizes(std::istream& in, std::int64_t streamLength) {
    std::array<unsigned char, 4> magic{};
    if (ReadAt(in, 0, magic.data(), magic.size()) != magic.size()) return {};
    const auto container = ContainerOf(magic.data());
    return container && *container != TContainer::Riff ? ReadDs64(in, streamLength) : TLargeChunkSizes{};
}

std::optional<std::uint64_t> TLargeChunkSizes::SizeOf(std::string_view id) const {
    if (id == "data") return data;
    for (const auto& [entryId, size] : others)
        if (entryId == id) return size;
    return std::nullopt;
}

std::optional<TChunkLocation> WalkChunks(std::istream& in, std::int64_t streamLength,
                                         const TLargeChunkSizes& largeSizes, const TChunkTest& stop) {
    std::int64_t position = FirstChunkOffset;
    std::array<unsigned char, ChunkHeaderBytes> header{};
    // Each pass moves at least one header forward, so the walk is linear in the chunks.
    while (position + static_cast<std::int64_t>(ChunkHeaderBytes) <= streamLength) {
        if (ReadAt(in, position, header.data(), header.size()) != header.size()) return std::nullopt;
        const std::string_view headerId(reinterpret_cast<const char*>(header.data()), 4);
        std::uint64_t size = ReadLe32(header.data() + 4);
        if (size == wf::SizeInDs64) size = largeSizes.SizeOf(headerId).value_or(size);
        const std::int64_t body = position + static_cast<std::int64_t>(ChunkHeaderBytes);
        const TChunkLocation chunk{body, size};
        if (stop(headerId, chunk)) return chunk;
        // A size past the end of the stream ends the walk (and keeps the sum in range).
        if (size > static_cast<std::uint64_t>(streamLength - body)) return std::nullopt;
        position = body + static_cast<std::int64_t>(size);
        // An odd-sized chunk is followed by a pad byte; some writers forget it,
        // so it is stepped over only when it is really there as a zero.
        if (size % 2 == 1 && position < streamLength) {
            unsigned char pad = 1;
            if (ReadAt(in, position, &pad, 1) == 1 && pad == 0) ++position;
        }
    }
    return std::nullopt;
}

std::optional<TChunkLocation> FindChunk(std::istream& in, std::int64_t streamLength, std::string_view id,
                                        const TLargeChunkSizes& largeSizes) {
    return WalkChunks(in, streamLength, largeSizes,
                      [id](std::string_view chunkId, const TChunkLocation&) { return chunkId == id; });
}

TWaveInfo ReadWaveInfo(std::istream& in) {
    const std::int64_t length = StreamLength(in);
    std::array<unsigned char, FirstChunkOffset> riff{};
    if (ReadAt(in, 0, riff.data(), riff.size()) != riff.size()) return {};
    const auto container = ContainerOf(riff.data());
    if (!container || !HasIdentifier(riff.data() + 8, "WAVE")) return {};
    const TLargeChunkSizes largeSizes = ReadLargeChunkSizes(in, length);

    const auto fmt = FindChunk(in, length, "fmt ", largeSizes);
    if (!fmt) return {};
    // Fields that a short fmt chunk (or a short file) does not hold stay zero.
    std::array<unsigned char, wf::ExtensibleFmtBytes> fields{};
    const std::size_t fmtBytes =
        ReadAt(in, fmt->position, fields.data(), static_cast<std::size_t>(std::min<std::uint64_t>(fmt->size, fields.size())));

    TWaveInfo info;
    info.wFormatTag = ReadLe16(&fields[0]);
    info.nChannels = ReadLe16(&fields[2]);
    info.nSamplesPerSec = ReadLe32(&fields[4]);
    info.nAvgBytesPerSec = ReadLe32(&fields[8]);
    info.nBlockAlign = ReadLe16(&fields[12]);
    info.wBitsPerSample = static_cast<std::int16_t>(ReadLe16(&fields[14]));
    info.Container = *container;
    ReadCoding(fields.data(), fmtBytes, info);

    if (const auto data = FindChunk(in, length, "data", largeSizes)) {
        // A truncated recording, or the 0xFFFFFFFF of a streaming writer, claims
        // more than is there: count only the bytes the file really holds.
        info.DataPosition = data->position;
        const auto held = static_cast<std::uint64_t>(std::max<std::int64_t>(0, length - data->position));
        info.DataSize = static_cast<std::int64_t>(std::min(data->size, held));
    } else {
        info.DataPosition = NoDataChunk;
        info.DataSize = NoDataChunk;
    }
    return info;
}

std::ifstream OpenForProbing(const std::filesystem::path& path) {
    // Only a regular file can be read to its end; a folder or a pipe is refused
    // here rather than read as empty or waited on for ever.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) throw TWaveError(messages::CannotOpen(path));
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw TWaveError(messages::CannotOpen(path));
    return in;
}

TWaveInfo ReadWaveInfo(const std::filesystem::path& path) {
    return ProbeFile(path, [](std::istream& in) { return ReadWaveInfo(in); });
}

}  // namespace twinlace
