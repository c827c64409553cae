#include "WaveInfo.h"

#include "ByteOrder.h"
#include "HeldFolder.h"
#include "Messages.h"
#include "MetadataCollector.h"
#include "ProbeFile.h"
#include "WaveError.h"
#include "WaveChunks.h"
#include "WaveFormat.h"
#include "WaveMetadata.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstring>
#include <fstream>
#include <istream>
#include <utility>

namespace twinlace {
namespace {

namespace wf = wave_format;

std::string SystemReason() {
    return errno != 0 ? std::strerror(errno) : "the read failed";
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
        info.dwChannelMask = ReadLe32(fmt + 20);
        const auto container = static_cast<std::uint16_t>(info.wBitsPerSample);
        const std::uint16_t stated = ReadLe16(fmt + 18);
        // Zero valid bits is read as "all of them", as common readers do.
        const std::uint16_t valid = stated == 0 ? container : stated;
        if (valid > container) return;
        const auto is = [&](const wf::TGuid& guid) { return std::memcmp(fmt + 24, guid.data(), guid.size()) == 0; };
        info.Ambisonic = is(wf::AmbisonicPcmSubFormat) || is(wf::AmbisonicFloatSubFormat);
        if (is(wf::PcmSubFormat) || is(wf::AmbisonicPcmSubFormat))
            info.Coding = TSampleCoding::Integer;
        else if ((is(wf::IeeeFloatSubFormat) || is(wf::AmbisonicFloatSubFormat)) && floatSize)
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

std::optional<TChunkLocation> FindChunk(std::istream& in, std::int64_t streamLength, std::string_view id) {
    std::optional<TChunkLocation> found;
    WalkWaveChunks(in, streamLength, [&](std::string_view chunkId, const TChunkLocation& chunk) {
        if (chunkId == id) found = chunk;
        return found.has_value();
    });
    return found;
}

namespace {

// A RIFF chunk's identifier: four printable characters.
bool IsChunkIdentifier(std::string_view id) {
    return id.size() == 4 && std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// What a walk saw of the file's structure, beyond where fmt and data are.
struct TStructure {
    std::int64_t length = 0;
    TContainer container = TContainer::Riff;
    std::optional<TChunkLocation> fmt, data, ds64;
    int fmtChunks = 0, dataChunks = 0;
    // The chunk the file ends inside, and how many bytes it lacks.
    std::optional<std::pair<std::string, std::uint64_t>> cut;
    std::int64_t chunksEnd = 0;  // where the last chunk walked ends, its pad byte counted
    // In an RF64 or BW64 file, the bytes from the data chunk's end (by its
    // ds64 size) on, where they begin with no chunk: samples past that size.
    std::uint64_t noChunkAfterData = 0;

    std::uint64_t Missing(const TChunkLocation& chunk) const {
        const auto held = static_cast<std::uint64_t>(length - chunk.position);
        return chunk.size > held ? chunk.size - held : 0;
    }
};

// The first fault of the file's structure, as a phrase after its name; empty
// when it holds. A plain RIFF data size of 0xFFFFFFFF is a streaming writer's
// "to the end of the file", not a fault.
std::string DamageOf(const TStructure& file, const TWaveInfo& info) {
    namespace damage = messages::damage;
    if (file.Missing(*file.fmt) > 0) return damage::EndsBefore(file.Missing(*file.fmt), "fmt");
    if (file.fmt->size < wf::PlainFmtBytes || (info.wFormatTag == wf::ExtensibleTag && file.fmt->size < wf::ExtensibleFmtBytes))
        return damage::ShortChunk("fmt", file.fmt->size);
    if (file.container == TContainer::Rf64 || file.container == TContainer::Bw64) {
        if (!file.ds64) return std::string(damage::NoDs64);
        if (file.ds64->size < wf::Ds64FixedBytes) return damage::ShortChunk("ds64", file.ds64->size);
    }
    if (file.fmtChunks > 1) return damage::TwoChunks("fmt");
    if (file.dataChunks > 1) return damage::TwoChunks("data");
    if (!file.data) {
        if (file.cut) return damage::EndsBefore(file.cut->second, file.cut->first);
        // Fewer bytes than a chunk's header after the last chunk: a file cut
        // inside the header of the chunk that came next (most likely its data).
        const std::int64_t past = file.length - file.chunksEnd;
        if (file.container != TContainer::W64 && past > 0 && past < 8) return damage::EndsInHeader(static_cast<std::uint64_t>(past));
        return {};
    }
    const bool streamed = file.container == TContainer::Riff && file.data->size == wf::SizeInDs64;
    if (!streamed && file.Missing(*file.data) > 0) return damage::EndsBefore(file.Missing(*file.data), "data");
    if (file.noChunkAfterData > 0) return damage::NoChunkAfterData(file.noChunkAfterData);
    return {};
}

}  // namespace

TWaveScan ScanWave(std::istream& in) {
    return ScanWave(in, nullptr);
}

TWaveScan ScanWave(std::istream& in, const TChunkVisitor& alsoVisit) {
    TStructure file;
    file.length = StreamLength(in);
    const std::int64_t length = file.length;
    TMetadataCollector metadata(in, length);
    bool afterData = false;
    const auto container = WalkWaveChunks(in, length, [&](std::string_view id, const TChunkLocation& chunk) {
        // A chunk's identifier is four printable characters; right after an
        // RF64 data chunk, anything else is the rest of its samples.
        const bool followsData = std::exchange(afterData, id == "data");
        if (followsData && file.ds64 && !IsChunkIdentifier(id)) {
            file.noChunkAfterData = static_cast<std::uint64_t>(length - chunk.position + 8);
            return true;
        }
        if (alsoVisit) alsoVisit(id, chunk);
        if (file.Missing(chunk) > 0) file.cut.emplace(ChunkKind(id, {}), file.Missing(chunk));
        file.chunksEnd = std::min(length, chunk.position + static_cast<std::int64_t>(std::min<std::uint64_t>(chunk.size, length)) +
                                              static_cast<std::int64_t>(chunk.size % 2));
        if (id == "fmt ") {
            if (file.fmtChunks++ == 0) file.fmt = chunk;
        } else if (id == "data") {
            if (file.dataChunks++ == 0) file.data = chunk;
        } else {
            if (id == "ds64" && !file.ds64) file.ds64 = chunk;
            metadata.Visit(id, chunk);
        }
        return false;
    });
    TWaveScan scan{{}, metadata.Take(), {}};
    if (!container || !file.fmt) return scan;
    file.container = *container;
    const auto& fmt = file.fmt;
    const auto& data = file.data;

    // Fields that a short fmt chunk (or a short file) does not hold stay zero.
    std::array<unsigned char, wf::ExtensibleFmtBytes> fields{};
    const std::size_t fmtBytes =
        ReadAt(in, fmt->position, fields.data(), static_cast<std::size_t>(std::min<std::uint64_t>(fmt->size, fields.size())));
    TWaveInfo& info = scan.info;
    info.wFormatTag = ReadLe16(&fields[0]);
    info.nChannels = ReadLe16(&fields[2]);
    info.nSamplesPerSec = ReadLe32(&fields[4]);
    info.nAvgBytesPerSec = ReadLe32(&fields[8]);
    info.nBlockAlign = ReadLe16(&fields[12]);
    info.wBitsPerSample = static_cast<std::int16_t>(ReadLe16(&fields[14]));
    info.Container = *container;
    ReadCoding(fields.data(), fmtBytes, info);

    if (data) {
        // A truncated recording, or the 0xFFFFFFFF of a streaming writer, claims
        // more than is there: count only the bytes the file really holds. The
        // first is damage and says so.
        info.DataPosition = data->position;
        const auto held = static_cast<std::uint64_t>(std::max<std::int64_t>(0, length - data->position));
        info.DataSize = static_cast<std::int64_t>(std::min(data->size, held));
    } else {
        info.DataPosition = NoDataChunk;
        info.DataSize = NoDataChunk;
    }
    info.Damage = DamageOf(file, info);
    return scan;
}

TWaveScan ScanWave(const std::filesystem::path& path) {
    return ProbeFile(path, [](TInputFile& file) {
        TWaveScan scan = ScanWave(file.Stream());
        scan.file = file.State();
        return scan;
    });
}

TWaveInfo ReadWaveInfo(std::istream& in) {
    return ScanWave(in).info;
}

TWaveMetadata ReadWaveMetadata(std::istream& in) {
    return ScanWave(in).metadata;
}

TWaveMetadata ReadWaveMetadata(const std::filesystem::path& path) {
    return ScanWave(path).metadata;
}

void CheckCanProbe(const std::filesystem::path& path) {
    // A folder or a pipe is refused here rather than read as empty or waited on for ever.
    std::error_code error;
    const auto status = StatusOf(path, true, error);
    if (status.type() == std::filesystem::file_type::not_found) throw TWaveError(messages::CannotOpen(path, std::strerror(ENOENT)));
    if (error) throw TWaveError(messages::CannotOpen(path, error.message()));
    if (std::filesystem::is_directory(status)) throw TWaveError(messages::CannotOpen(path, std::strerror(EISDIR)));
    if (!std::filesystem::is_regular_file(status)) throw TWaveError(messages::CannotOpen(path, messages::NotRegularFile));
}

TWaveInfo ReadWaveInfo(const std::filesystem::path& path) {
    return ScanWave(path).info;
}

}  // namespace twinlace
