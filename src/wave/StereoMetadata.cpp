#include "StereoMetadata.h"

#include "Bext.h"
#include "Ixml.h"
#include "Messages.h"

#include <algorithm>

namespace twinlace {
namespace {

// A null result means the kind has no field of its own and has to be looked up in `copied`; a
// pointer to an empty optional means the kind is known but no body was taken.
const std::optional<std::string>* NamedBody(const TWaveMetadata& metadata, std::string_view kind) {
    if (kind == "bext") return &metadata.bext;
    if (kind == "iXML") return &metadata.ixml;
    if (kind == "LIST INFO") return &metadata.listInfo;
    return nullptr;
}

// Gives the first chunk of the kind, as a pointer into `metadata.copied`, so later duplicates are
// ignored.
const TChunk* CopiedChunk(const TWaveMetadata& metadata, std::string_view kind) {
    const auto found = std::find_if(metadata.copied.begin(), metadata.copied.end(),
                                    [&](const TChunk& chunk) { return ChunkKind(chunk.id, chunk.body) == kind; });
    return found == metadata.copied.end() ? nullptr : &*found;
}

// Whether the file holds a chunk of that kind, taken or refused.
bool Holds(const TWaveMetadata& metadata, std::string_view kind) {
    const auto* named = NamedBody(metadata, kind);
    if (named != nullptr ? named->has_value() : CopiedChunk(metadata, kind) != nullptr) return true;
    return std::any_of(metadata.refused.begin(), metadata.refused.end(), [&](const auto& refusal) { return refusal.first == kind; });
}

const char* ChannelName(bool right) {
    return right ? "Right" : "Left";
}

class TStereoMetadataBuilder {
public:
    TStereoMetadataBuilder(const TChannelMetadata& left, const TChannelMetadata& right, const TStereoFormat& format)
        : left_(left), right_(right), format_(format) {}

    // Call once per builder, since the result is moved out of stereo_. With `carry` false no chunk
    // is stored, and the timecode warning is the one warning that can result.
    TStereoMetadata Build(bool carry) {
        if (carry) {
            for (const auto& [kind, why] : left_.chunks.refused)
                Warn(messages::MetadataNotCarried("Left", kind, why == TChunkRefusal::TooLarge ? messages::TooLarge : messages::PastEnd));
        }
        const auto stereoBext = carry ? Bext() : std::nullopt;
        CompareTimecodes(stereoBext.has_value());
        if (!carry) return std::move(stereo_);
        Ixml(stereoBext);
        if (auto info = Named("LIST INFO")) stereo_.chunks.push_back({"LIST", std::move(*info)});
        for (std::string_view kind : CopiedKinds) {
            const TChunk* chunk = CopiedChunk(left_.chunks, kind);
            // The right's chunk is looked up when the left holds none, refused ones included; the
            // assignment inside the condition makes it the chunk stored below.
            if (chunk == nullptr && !Holds(left_.chunks, kind) && (chunk = CopiedChunk(right_.chunks, kind)) != nullptr)
                standIns_.emplace_back(kind);
            if (chunk != nullptr) stereo_.chunks.push_back(*chunk);
        }
        if (!left_.chunks.leftOut.empty()) Warn(messages::ChunksNotCarried("Left", left_.chunks.leftOut));
        if (!standIns_.empty()) Warn(messages::TakenFromRight(standIns_));
        return std::move(stereo_);
    }

private:
    struct TSourced {
        // Points into the channel's metadata, so nothing is copied until the body is used.
        const std::optional<std::string>* body;  // the chunk's body; empty when it was refused
        bool fromRight;
    };

    // The left file's chunk of a kind, or the right's standing in when the left has none.
    std::optional<TSourced> Source(std::string_view kind) {
        if (Holds(left_.chunks, kind)) return TSourced{NamedBody(left_.chunks, kind), false};
        const auto* right = NamedBody(right_.chunks, kind);
        if (!right->has_value()) return std::nullopt;
        standIns_.emplace_back(kind);
        return TSourced{right, true};
    }

    std::optional<std::string> Named(std::string_view kind) {
        const auto source = Source(kind);
        return source && source->body->has_value() ? **source->body : std::optional<std::string>();
    }

    std::optional<std::string> Bext() {
        const auto source = Source("bext");
        if (!source || !source->body->has_value()) return std::nullopt;
        auto body = bext::ForStereo(**source->body, format_);
        if (body)
            stereo_.chunks.push_back({"bext", *body});
        else
            Warn(messages::MetadataNotCarried(ChannelName(source->fromRight), "bext", messages::Malformed));
        return body;
    }

    // Both times can be read only when the left has a bext, and then Source picks the left's. A
    // stereo bext is therefore the left one here, which is why TKeptTimecode::Right does not
    // occur.
    void CompareTimecodes(bool leftKept) {
        const auto& leftBext = left_.chunks.bext;
        const auto& rightBext = right_.chunks.bext;
        const auto leftTime = leftBext ? bext::TimeReference(*leftBext) : std::nullopt;
        const auto rightTime = rightBext ? bext::TimeReference(*rightBext) : std::nullopt;
        if (!leftTime || !rightTime || *leftTime == *rightTime) return;
        // Signed, so the direction survives: Left 96000 and Right 48000 give -48000, reported as
        // 48000 samples earlier.
        const auto rightLaterBy = static_cast<std::int64_t>(*rightTime - *leftTime);
        Warn(messages::DifferentTimecodes(bext::FormatTimecode(*leftTime, format_.sampleRate),
                                          bext::FormatTimecode(*rightTime, format_.sampleRate), rightLaterBy,
                                          leftKept ? messages::TKeptTimecode::Left : messages::TKeptTimecode::None));
    }

    void Ixml(const std::optional<std::string>& stereoBext) {
        const auto source = Source("iXML");
        if (!source || !source->body->has_value()) return;
        const auto bextView = stereoBext ? std::optional<std::string_view>(*stereoBext) : std::nullopt;
        // Left empty when the right's iXML stands in, so that the right's text is not presented as
        // the left channel's own.
        const ixml::TSource leftIxml{source->fromRight ? std::nullopt : std::optional<std::string_view>(**source->body),
                                     left_.marker};
        // Taken straight from the right file rather than through Source, because its track is
        // wanted even when the left has an iXML.
        const ixml::TSource rightIxml{right_.chunks.ixml ? std::optional<std::string_view>(*right_.chunks.ixml) : std::nullopt,
                                      right_.marker};
        auto stereo = ixml::ForStereo(leftIxml, rightIxml, bextView);
        if (!stereo) return Warn(messages::MetadataNotCarried(ChannelName(source->fromRight), "iXML", messages::Malformed));
        if (stereo->body.size() > LargestMetadataChunkBytes) {  // escaping and the other track make it longer
            const bool rightTrackToBlame =
                !source->fromRight && ixml::ForStereo(leftIxml, {}, bextView)->body.size() <= LargestMetadataChunkBytes;
            return Warn(rightTrackToBlame ? messages::IxmlTracksTooLarge("Right")
                                          : messages::MetadataNotCarried(ChannelName(source->fromRight), "iXML", messages::TooLarge));
        }
        stereo_.chunks.push_back({"iXML", std::move(stereo->body)});
        for (auto& warning : stereo->warnings) Warn(std::move(warning));
    }

    void Warn(std::string warning) { stereo_.warnings.push_back(std::move(warning)); }

    // The builder keeps references, so both channels' metadata and the format must outlive it.
    const TChannelMetadata& left_;
    const TChannelMetadata& right_;
    const TStereoFormat& format_;
    TStereoMetadata stereo_;
    std::vector<std::string> standIns_;
};

// A name without a channel mark gives an empty marker, not an error.
std::optional<TChannelSide> MarkerOf(const std::filesystem::path& path) {
    const auto mark = ReadChannelMark(path);
    return mark ? std::optional<TChannelSide>(mark->side) : std::nullopt;
}

}  // namespace

TStereoMetadata MakeStereoMetadata(const TChannelMetadata& left, const TChannelMetadata& right,
                                   const TStereoFormat& format, bool carry) {
    return TStereoMetadataBuilder(left, right, format).Build(carry);
}

TStereoMetadata ReadStereoMetadata(const std::filesystem::path& leftPath, const std::filesystem::path& rightPath,
                                   const TStereoFormat& format, bool carry) {
    // The temporaries live until the call returns, which is long enough for the builder's
    // references; the result holds its own chunks and texts.
    return MakeStereoMetadata({ReadWaveMetadata(leftPath), MarkerOf(leftPath)},
                              {ReadWaveMetadata(rightPath), MarkerOf(rightPath)}, format, carry);
}

}  // namespace twinlace
