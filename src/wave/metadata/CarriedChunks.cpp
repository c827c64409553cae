#include "CarriedChunks.h"

#include "ByteOrder.h"
#include "Messages.h"
#include "WaveMetadata.h"

#include <algorithm>

namespace twinlace {
namespace {

constexpr std::size_t CuePointBytes = 24;
constexpr std::size_t SamplerHeaderBytes = 36;
constexpr std::size_t LoopBytes = 24;
constexpr std::size_t SubChunkHeaderBytes = 8;

std::uint32_t Le32At(std::string_view body, std::size_t offset) {
    return ReadLe32(reinterpret_cast<const unsigned char*>(body.data() + offset));
}

void SetLe32(std::string& body, std::size_t offset, std::uint32_t value) {
    WriteLe32(reinterpret_cast<unsigned char*>(body.data() + offset), value);
}

std::string Le32Text(std::uint32_t value) {
    std::string text(4, '\0');
    SetLe32(text, 0, value);
    return text;
}

// The smallest bodies their layouts allow.
std::size_t MinimalBytes(std::string_view kind) {
    if (kind == "inst") return 7;
    if (kind == "acid") return 24;
    if (kind == "cart") return 2048;
    return 0;
}

struct TSubChunk {
    std::string_view id;
    std::string_view body;
    std::string_view whole;  // header, body and pad as the LIST holds them
};

// The sub-chunks of a LIST body after its 4-byte type, or nothing when one
// runs past the end. A pad byte missing after the last one is forgiven.
std::optional<std::vector<TSubChunk>> SubChunks(std::string_view list) {
    std::vector<TSubChunk> found;
    std::size_t at = 4;
    while (at < list.size()) {
        if (list.size() - at < SubChunkHeaderBytes) return std::nullopt;
        const std::uint32_t size = Le32At(list, at + 4);
        if (size > list.size() - at - SubChunkHeaderBytes) return std::nullopt;
        const std::size_t end = std::min(list.size(), at + SubChunkHeaderBytes + size + size % 2);
        found.push_back({list.substr(at, 4), list.substr(at + SubChunkHeaderBytes, size), list.substr(at, end - at)});
        at = end;
    }
    return found;
}

}  // namespace

std::optional<TChunk> TCarriedChunks::Carry(const TChunk& chunk, const std::string& subject, std::vector<std::string>& warnings) {
    const std::string kind = ChunkKind(chunk.id, chunk.body);
    const auto malformed = [&]() -> std::optional<TChunk> {
        warnings.push_back(messages::MetadataNotCarried(subject, kind, messages::Malformed, file_));
        return std::nullopt;
    };
    std::optional<std::string> body;
    if (kind == "cue")
        body = Cue(chunk.body, subject, warnings);
    else if (kind == "smpl")
        body = Loops(chunk.body, subject, warnings);
    else if (kind == "LIST adtl")
        body = Labels(chunk.body, subject, warnings);
    else if (kind == "LIST INFO")
        body = SubChunks(chunk.body) ? std::optional<std::string>(chunk.body) : std::nullopt;
    else
        body = chunk.body.size() >= MinimalBytes(kind) ? std::optional<std::string>(chunk.body) : std::nullopt;
    if (!body) return malformed();
    // Nothing left to say once every point or label was left out.
    if (body->empty()) return std::nullopt;
    return TChunk{chunk.id, std::move(*body)};
}

// Each point: id, position, "data", chunk start, block start, sample offset.
std::optional<std::string> TCarriedChunks::Cue(std::string_view body, const std::string& subject, std::vector<std::string>& warnings) {
    if (body.size() < 4) return std::nullopt;
    const std::uint32_t count = Le32At(body, 0);
    if (count > (body.size() - 4) / CuePointBytes) return std::nullopt;
    std::string points;
    std::size_t disagreeing = 0;
    std::uint32_t firstPosition = 0;
    std::uint64_t firstFrame = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string point(body.substr(4 + i * CuePointBytes, CuePointBytes));
        // In uncompressed data a point's frame is its place in the data chunk:
        // the frame of the block it starts (counted in bytes, a frame to a
        // block) and its sample offset from there. Its position is its place
        // in play order, the same frame unless a playlist says otherwise.
        const std::uint32_t position = Le32At(point, 4);
        const std::uint64_t frame = Le32At(point, 16) / std::max<std::uint32_t>(1, sourceFrameBytes_) + std::uint64_t{Le32At(point, 20)};
        if (frame >= static_cast<std::uint64_t>(frames_)) continue;
        if (frame != position && disagreeing++ == 0) firstPosition = position, firstFrame = frame;
        point.replace(8, 4, "data");
        SetLe32(point, 4, static_cast<std::uint32_t>(frame));
        SetLe32(point, 12, 0);
        SetLe32(point, 16, 0);
        SetLe32(point, 20, static_cast<std::uint32_t>(frame));
        points_.push_back({Le32At(point, 0), frame});
        points += point;
    }
    if (disagreeing > 0) warnings.push_back(messages::CueFramesDisagree(subject, disagreeing, count, firstPosition, firstFrame, file_));
    const std::size_t kept = points.size() / CuePointBytes;
    if (kept < count)
        warnings.push_back(messages::PartLeftOut(subject, "cue", count - kept, count, "points past the last frame", file_));
    return kept == 0 ? std::string() : Le32Text(static_cast<std::uint32_t>(kept)) + points;
}

// Manufacturer ... loop count, sampler data size, then the loops: id, type,
// start, end, fraction, play count; the sampler data follows them.
std::optional<std::string> TCarriedChunks::Loops(std::string_view body, const std::string& subject, std::vector<std::string>& warnings) {
    if (body.size() < SamplerHeaderBytes) return std::nullopt;
    const std::uint32_t count = Le32At(body, 28);
    const std::uint32_t samplerData = Le32At(body, 32);
    if (count > (body.size() - SamplerHeaderBytes) / LoopBytes ||
        samplerData > body.size() - SamplerHeaderBytes - count * LoopBytes)
        return std::nullopt;
    std::string loops;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string_view loop = body.substr(SamplerHeaderBytes + i * LoopBytes, LoopBytes);
        const std::uint32_t start = Le32At(loop, 8), end = Le32At(loop, 12);
        if (start <= end && end < frames_) loops += loop;
    }
    const std::size_t kept = loops.size() / LoopBytes;
    if (kept < count) warnings.push_back(messages::PartLeftOut(subject, "smpl", count - kept, count, "loops outside the frames", file_));
    std::string carried(body.substr(0, SamplerHeaderBytes));
    SetLe32(carried, 28, static_cast<std::uint32_t>(kept));
    return carried + loops + std::string(body.substr(SamplerHeaderBytes + count * LoopBytes));
}

// labl and note: a cue id and text; ltxt: a cue id and 16 more bytes before
// its text. Other sub-chunks stay as they are.
std::optional<std::string> TCarriedChunks::Labels(std::string_view body, const std::string& subject,
                                                  std::vector<std::string>& warnings) {
    const auto entries = SubChunks(body);
    if (!entries) return std::nullopt;
    std::string carried(body.substr(0, 4));
    std::size_t labels = 0, kept = 0, regions = 0, regionsPast = 0;
    for (const auto& entry : *entries) {
        const bool region = entry.id == "ltxt", label = region || entry.id == "labl" || entry.id == "note";
        if (!label) {
            carried += entry.whole;
            continue;
        }
        if (entry.body.size() < (region ? 20u : 4u)) return std::nullopt;
        ++labels;
        const std::uint32_t id = Le32At(entry.body, 0);
        const auto point = std::find_if(points_.begin(), points_.end(), [&](const TCarriedPoint& p) { return p.id == id; });
        if (point == points_.end()) continue;
        if (region) {
            // Its length, in frames from its point, must end within the file.
            ++regions;
            if (point->frame + Le32At(entry.body, 4) > static_cast<std::uint64_t>(frames_)) {
                ++regionsPast;
                continue;
            }
        }
        ++kept;
        carried += entry.whole;
    }
    if (regionsPast > 0)
        warnings.push_back(messages::PartLeftOut(subject, "LIST adtl", regionsPast, regions, "regions past the last frame", file_));
    if (const std::size_t unlabelled = labels - kept - regionsPast; unlabelled > 0)
        warnings.push_back(messages::PartLeftOut(subject, "LIST adtl", unlabelled, labels, "labels of no cue point carried", file_));
    return carried.size() == 4 ? std::string() : carried;
}

}  // namespace twinlace
