/*
 * Builds the chunk list and the warnings for a file that joins several channel files.
 * MakeOutputMetadata hands its arguments to a builder whose Build settles bext first, because both
 * the timecode warnings and the iXML depend on its outcome, then iXML, then LIST INFO and the
 * copied kinds. For each kind, Source picks the channel to take it from and notes any channel
 * standing in for the first. Those notes become warnings at the end, once every kind has been
 * looked up.
 */
#include "OutputMetadata.h"

#include "Bext.h"
#include "CarriedChunks.h"
#include "Ixml.h"
#include "MetadataCollector.h"
#include "Messages.h"

#include <algorithm>

namespace twinlace {
namespace {

// Null means the kind has no field of its own and must be looked up in `copied`; a non-null
// pointer to an empty optional means the field exists but nothing was taken. The pointer refers
// into `metadata` and lives no longer than it.
const std::optional<std::string>* NamedBody(const TWaveMetadata& metadata, std::string_view kind) {
    if (kind == "bext") return &metadata.bext;
    if (kind == "iXML") return &metadata.ixml;
    if (kind == "LIST INFO") return &metadata.listInfo;
    return nullptr;
}

// Gives the first match when several chunks are of one kind. The pointer goes stale if
// `metadata.copied` changes.
const TChunk* CopiedChunk(const TWaveMetadata& metadata, std::string_view kind) {
    const auto found = std::find_if(metadata.copied.begin(), metadata.copied.end(),
                                    [&](const TChunk& chunk) { return ChunkKind(chunk.id, chunk.body) == kind; });
    return found == metadata.copied.end() ? nullptr : &*found;
}

// Whether the file's chunk of that kind was taken.
bool HasBody(const TWaveMetadata& metadata, std::string_view kind) {
    const auto* named = NamedBody(metadata, kind);
    return named != nullptr ? named->has_value() : CopiedChunk(metadata, kind) != nullptr;
}

// Whether the file holds a chunk of that kind, taken or refused.
bool Holds(const TWaveMetadata& metadata, std::string_view kind) {
    if (HasBody(metadata, kind)) return true;
    return std::any_of(metadata.refused.begin(), metadata.refused.end(), [&](const auto& refusal) { return refusal.first == kind; });
}

// Good for one Build only, which moves `output_` out and leaves `standIns_` filled. It keeps
// references to the channels and the format, so both must outlive it, and there must be at least
// one channel.
class TOutputMetadataBuilder {
public:
    // `file_` is computed from `pair_`, so `pair_` must stay declared before it: members are
    // initialised in declaration order. Two channels give "stereo", any other count "combined".
    TOutputMetadataBuilder(const std::vector<TChannelMetadata>& channels, const TOutputFormat& format)
        : channels_(channels), format_(format), pair_(channels.size() == 2), file_(pair_ ? "stereo" : "combined") {}

    TOutputMetadata Build(const std::vector<std::string>& roles, const std::string& mode, bool carry, bool nameRoles,
                          bool measured) {
        const TWaveMetadata& first = channels_.front().chunks;
        if (carry) {
            for (const auto& [kind, why] : first.refused)
                Warn(messages::MetadataNotCarried(Subject(0), kind, why == TChunkRefusal::TooLarge ? messages::TooLarge : messages::PastEnd,
                                                  file_));
        }
        // Must come before CompareTimecodes, which words its warning by whether a bext was kept.
        const auto bext = carry ? Bext(mode, measured) : std::nullopt;
        CompareTimecodes(bext.has_value());
        // Also runs when nothing is carried or when the carried bext proved malformed, so a
        // measured file has a bext either way.
        if (measured && !bext) output_.chunks.insert(output_.chunks.begin(), {"bext", bext::MadeForLoudness(format_, mode)});
        // The explicit move is needed: `output_` is a member, so a plain return would copy it.
        if (!carry) return std::move(output_);
        Ixml(roles, bext, nameRoles);
        TCarriedChunks carried(format_.frames, file_, format_.sampleBytes);  // the channel files are mono
        const auto take = [&](const TChunk& chunk, std::size_t source) {
            if (auto checked = carried.Carry(chunk, Subject(source), output_.warnings)) output_.chunks.push_back(std::move(*checked));
        };
        if (const auto source = Source("LIST INFO")) {
            // The body can be empty here even with a source, since Source also answers 0 for a
            // first channel whose chunk was refused.
            if (const auto& body = *NamedBody(channels_[*source].chunks, "LIST INFO")) take({"LIST", *body}, *source);
        }
        // The order of CopiedKinds is the order in which these chunks are written.
        for (std::string_view kind : CopiedKinds) {
            const auto source = Source(kind);
            const TChunk* chunk = source ? CopiedChunk(channels_[*source].chunks, kind) : nullptr;
            if (chunk != nullptr) take(*chunk, *source);
        }
        if (!first.leftOut.empty()) Warn(messages::ChunksNotCarried(Subject(0), first.leftOut, file_));
        // A channel that stood in is read as the first is: what it holds and
        // the new file does not carry is named too.
        for (const auto& [channel, kinds] : standIns_) {
            Warn(messages::TakenFrom(Subject(0), kinds, Subject(channel), file_));
            const auto& leftOut = channels_[channel].chunks.leftOut;
            if (!leftOut.empty()) Warn(messages::ChunksNotCarried(Subject(channel), leftOut, file_));
        }
        return std::move(output_);
    }

private:
    std::string Subject(std::size_t channel) const {
        return pair_ ? channels_[channel].name + " channel" : channels_[channel].name;
    }

    // Which channel's chunk of a kind is carried: the first's when it holds
    // one (even one refused), else the next that has one.
    std::optional<std::size_t> Source(std::string_view kind) {
        // Not a plain lookup: choosing a later channel records the kind in `standIns_`, so a
        // second call for the same kind would name it twice in the warning. Later channels need a
        // body that was taken: if the first has no bext, channel 1's was refused and channel 2's
        // was taken, the answer is 2.
        if (Holds(channels_.front().chunks, kind)) return 0;
        for (std::size_t channel = 1; channel < channels_.size(); ++channel) {
            if (!HasBody(channels_[channel].chunks, kind)) continue;
            auto standIn = std::find_if(standIns_.begin(), standIns_.end(), [&](const auto& entry) { return entry.first == channel; });
            if (standIn == standIns_.end()) standIn = standIns_.insert(standIns_.end(), {channel, {}});
            standIn->second.emplace_back(kind);
            return channel;
        }
        return std::nullopt;
    }

    std::optional<std::string> Bext(const std::string& mode, bool measured) {
        const auto source = Source("bext");
        // A source without a body is a refused chunk of the first channel, already warned about in
        // Build.
        if (!source || !channels_[*source].chunks.bext) return std::nullopt;
        auto body = bext::ForNewFile(*channels_[*source].chunks.bext, format_, mode, measured);
        if (body)
            output_.chunks.push_back({"bext", *body});
        else
            Warn(messages::MetadataNotCarried(Subject(*source), "bext", messages::Malformed, file_));
        return body;
    }

    void CompareTimecodes(bool firstKept) {
        const auto timeOf = [](const TChannelMetadata& channel) {
            return channel.chunks.bext ? bext::TimeReference(*channel.chunks.bext) : std::nullopt;
        };
        // Everything is compared with the first channel alone, so without a time there no warning
        // is given, even if later channels differ among themselves.
        const auto firstTime = timeOf(channels_.front());
        if (!firstTime) return;
        for (std::size_t channel = 1; channel < channels_.size(); ++channel) {
            const auto time = timeOf(channels_[channel]);
            if (!time || *time == *firstTime) continue;
            // A kept bext is the first channel's own at this point: having a time means it has a
            // bext, and Source then never looks further.
            const std::string kept = !firstKept ? "" : pair_ ? "the left one" : channels_.front().name + "'s";
            Warn(messages::DifferentTimecodes(channels_.front().name, channels_[channel].name,
                                              bext::FormatTimecode(*firstTime, format_.sampleRate),
                                              bext::FormatTimecode(*time, format_.sampleRate),
                                              static_cast<std::int64_t>(*time - *firstTime), kept, file_));
        }
    }

    void Ixml(const std::vector<std::string>& roles, const std::optional<std::string>& bext, bool nameRoles) {
        auto base = Source("iXML");
        // With `nameRoles` the work goes on without a base body, both when no channel has an iXML
        // and when the first channel's was refused.
        if ((!base || !channels_[*base].chunks.ixml) && !nameRoles) return;
        // This view and those in `sources` own nothing; they point into `bext` and `channels_`,
        // which outlast the calls below.
        const auto bextView = bext ? std::optional<std::string_view>(*bext) : std::nullopt;
        std::vector<ixml::TSource> sources;
        for (std::size_t channel = 0; channel < channels_.size(); ++channel) {
            const auto& body = channels_[channel].chunks.ixml;
            sources.push_back({body ? std::optional<std::string_view>(*body) : std::nullopt, channels_[channel].marker,
                               Subject(channel)});
        }
        // No channel has one: the file's own, so that the roles are written.
        if (!base || !channels_[*base].chunks.ixml) base = 0, sources[0].body = ixml::EmptyDocument;
        auto combined = ixml::ForChannels(sources, *base, roles, bextView);
        if (!combined) return Warn(messages::MetadataNotCarried(Subject(*base), "iXML", messages::Malformed, file_));
        if (combined->body.size() > LargestMetadataChunkBytes) {  // escaping and the other tracks make it longer
            return Warn(TooLargeIxml(sources, *base, roles, bextView));
        }
        output_.chunks.push_back({"iXML", std::move(combined->body)});
        // Track warnings are passed on only once the chunk is kept; a dropped iXML gives just the
        // one warning about its loss.
        for (auto& warning : combined->warnings) Warn(std::move(warning));
    }

    // Whose track made the iXML too large: the first other track that does,
    // or the base file's own iXML.
    std::string TooLargeIxml(std::vector<ixml::TSource> sources, std::size_t base, const std::vector<std::string>& roles,
                             std::optional<std::string_view> bext) const {
        std::vector<ixml::TSource> alone = sources;
        for (std::size_t channel = 0; channel < alone.size(); ++channel)
            if (channel != base) alone[channel].body.reset();
        // The result is dereferenced unchecked, which relies on the caller having already got one
        // from the same base body.
        if (ixml::ForChannels(alone, base, roles, bext)->body.size() > LargestMetadataChunkBytes)
            return messages::MetadataNotCarried(Subject(base), "iXML", messages::TooLarge, file_);
        // Bodies are added back cumulatively, and the channel that crosses the limit is named.
        // With a limit of 100, a base of 60, 90 after channel 1 and 110 after channel 2, channel 2
        // is blamed.
        for (std::size_t channel = 0; channel < sources.size(); ++channel) {
            if (channel == base || !sources[channel].body) continue;
            alone[channel].body = sources[channel].body;
            if (ixml::ForChannels(alone, base, roles, bext)->body.size() > LargestMetadataChunkBytes)
                return messages::IxmlTracksTooLarge(Subject(channel), file_);
        }
        // By the end of the loop `alone` holds the same bodies as `sources`, which the caller
        // found too large, so this is only a fallback.
        return messages::MetadataNotCarried(Subject(base), "iXML", messages::TooLarge, file_);
    }

    void Warn(std::string warning) { output_.warnings.push_back(std::move(warning)); }

    const std::vector<TChannelMetadata>& channels_;
    const TOutputFormat& format_;
    const bool pair_;
    const std::string file_;
    TOutputMetadata output_;
    std::vector<std::pair<std::size_t, std::vector<std::string>>> standIns_;  // channel, kinds it gave
};

}  // namespace

// The builder is a temporary that ends with this statement, so the references it keeps to the
// arguments stay valid throughout.
TOutputMetadata MakeOutputMetadata(const std::vector<TChannelMetadata>& channels, const TOutputFormat& format,
                                   const std::vector<std::string>& roles, const std::string& mode, bool carry,
                                   bool nameRoles, bool measured) {
    return TOutputMetadataBuilder(channels, format).Build(roles, mode, carry, nameRoles, measured);
}

}  // namespace twinlace
