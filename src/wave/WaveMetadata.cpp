/*
 * Collects the bext, iXML and LIST INFO bodies of a WAV image in one walk over its chunks. A body
 * is read only after its size and place have been checked; one that fails is noted in `refused`,
 * and the walk goes on. An image without "WAVE" in its head gives an empty result.
 */
#include "WaveMetadata.h"

#include "ProbeFile.h"
#include "WaveInfo.h"

#include <array>
#include <cstring>
#include <fstream>
#include <istream>
#include <utility>

namespace twinlace {
namespace {

// The body of `chunk` when it is small enough and wholly inside the stream.
std::optional<std::string> ReadBody(std::istream& in, std::int64_t length, std::string_view id,
                                    const TChunkLocation& chunk, TWaveMetadata& metadata) {
    const auto refuse = [&](TChunkRefusal why) {
        metadata.refused.emplace_back(std::string(id), why);
        return std::nullopt;
    };
    // Comes first because it bounds the size: the cast to a signed number below cannot overflow,
    // and the string stays at 1 MiB or less.
    if (chunk.size > LargestMetadataChunkBytes) return refuse(TChunkRefusal::TooLarge);
    // Compares with the bytes that remain: a chunk of 100 bytes at 950 in a stream of 1000 has
    // only 50 left and is refused.
    if (static_cast<std::int64_t>(chunk.size) > length - chunk.position) return refuse(TChunkRefusal::PastEndOfFile);
    std::string body(static_cast<std::size_t>(chunk.size), '\0');
    if (ReadAt(in, chunk.position, reinterpret_cast<unsigned char*>(body.data()), body.size()) != body.size())
        return refuse(TChunkRefusal::PastEndOfFile);
    return body;
}

// The type is the first four bytes of the body; the array has five because a literal brings its
// terminator.
bool IsListOfType(std::istream& in, const TChunkLocation& chunk, const char (&type)[5]) {
    unsigned char listType[4];
    return chunk.size >= 4 && ReadAt(in, chunk.position, listType, 4) == 4 && std::memcmp(listType, type, 4) == 0;
}

}  // namespace

TWaveMetadata ReadWaveMetadata(std::istream& in) {
    TWaveMetadata metadata;
    const std::int64_t length = StreamLength(in);
    std::array<unsigned char, 12> riff{};
    if (ReadAt(in, 0, riff.data(), riff.size()) != riff.size() || std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
        return metadata;
    const TLargeChunkSizes largeSizes = ReadLargeChunkSizes(in, length);

    // One walk; the first chunk of each kind counts, taken or not.
    bool seenBext = false, seenIxml = false, seenInfo = false;
    // Reading a body moves the stream, which does not disturb the walk: WalkChunks seeks to its
    // own position before each header.
    WalkChunks(in, length, largeSizes, [&](std::string_view id, const TChunkLocation& chunk) {
        if (id == "bext" && !std::exchange(seenBext, true)) {
            metadata.bext = ReadBody(in, length, id, chunk, metadata);
        } else if (id == "iXML" && !std::exchange(seenIxml, true)) {
            metadata.ixml = ReadBody(in, length, id, chunk, metadata);
        } else if (id == "LIST" && !seenInfo && IsListOfType(in, chunk, "INFO")) {
            // Set only for the INFO type, so a LIST of another type in front does not hide it.
            seenInfo = true;
            metadata.listInfo = ReadBody(in, length, "LIST INFO", chunk, metadata);
        }
        return false;
    });
    return metadata;
}

TWaveMetadata ReadWaveMetadata(const std::filesystem::path& path) {
    return ProbeFile(path, [](std::istream& in) { return ReadWaveMetadata(in); });
}

}  // namespace twinlace
