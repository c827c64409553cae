/*
 * Builds the chunks and warnings for one mono file split from a multichannel input. The bext is
 * settled first because the iXML is made with a view of it; the list info and copied chunks then
 * pass through one shared carrier. Metadata that is refused or malformed ends as a warning while
 * the rest is still written.
 */
#include "OutputMetadata.h"

#include "Bext.h"
#include "CarriedChunks.h"
#include "Ixml.h"
#include "MetadataCollector.h"
#include "Messages.h"

namespace twinlace {

TOutputMetadata MakeSplitMetadata(const TWaveMetadata& input, const TOutputFormat& mono, std::size_t channel,
                                  std::size_t channels, const std::string& role, const std::string& family,
                                  const std::string& subject, bool carry, bool measured) {
    TOutputMetadata output;
    const auto madeBext = [&] {
        if (measured) output.chunks.insert(output.chunks.begin(), {"bext", bext::MadeForLoudness(mono, "mono")});
    };
    // Without carrying, the input's refused and left-out chunks raise no warnings either.
    if (!carry) {
        madeBext();
        return output;
    }
    constexpr std::string_view file = "mono";
    for (const auto& [kind, why] : input.refused)
        output.warnings.push_back(
            messages::MetadataNotCarried(subject, kind, why == TChunkRefusal::TooLarge ? messages::TooLarge : messages::PastEnd, file));

    std::optional<std::string> bext;
    if (input.bext) {
        bext = bext::ForNewFile(*input.bext, mono, "mono", measured);
        // The file of one track lists that track alone, as its iXML does.
        const auto track = input.ixml ? ixml::RecorderTrack(*input.ixml, channel, channels) : std::nullopt;
        // Channels count from 0, so with no recorder track in the iXML, channel 2 is listed as
        // track 3.
        if (bext) bext = bext::KeepTrackLine(std::move(*bext), track.value_or(std::to_string(channel + 1)));
        if (bext) output.chunks.push_back({"bext", *bext});
        else output.warnings.push_back(messages::MetadataNotCarried(subject, "bext", messages::Malformed, file));
    }
    // Reached both when the input had no bext and when its bext was malformed. The one made here
    // goes straight into the chunks, not into the local, so the iXML below is given no bext.
    if (!bext) madeBext();
    // Channels no layout names (a recorder's tracks, numbered) get an iXML of
    // their own where the input had none: its FILE_SET tells a batch that
    // the numbered files are one take again.
    const std::optional<std::string_view> source =
        input.ixml ? std::optional<std::string_view>(*input.ixml)
                   : role.empty() ? std::optional<std::string_view>(ixml::EmptyDocument) : std::nullopt;
    // With no iXML in the input and a named role there is no source: no iXML is written and
    // nothing is warned.
    if (source) {
        const auto bextView = bext ? std::optional<std::string_view>(*bext) : std::nullopt;
        auto ixml = ixml::ForSplitChannel(*source, channel, channels, role, family, bextView);
        if (!ixml)
            output.warnings.push_back(messages::MetadataNotCarried(subject, "iXML", messages::Malformed, file));
        else if (ixml->size() > LargestMetadataChunkBytes)
            output.warnings.push_back(messages::MetadataNotCarried(subject, "iXML", messages::TooLarge, file));
        else
            output.chunks.push_back({"iXML", std::move(*ixml)});
    }
    // The last argument is the size of one frame over all input channels: 3-byte samples in 6
    // channels give 18.
    TCarriedChunks carried(mono.frames, std::string(file), static_cast<std::uint32_t>(mono.sampleBytes * channels));
    const auto take = [&](const TChunk& chunk) {
        if (auto checked = carried.Carry(chunk, subject, output.warnings)) output.chunks.push_back(std::move(*checked));
    };
    if (input.listInfo) take({"LIST", *input.listInfo});
    // In CopiedKinds' order, so the cue points are known before their labels.
    for (std::string_view kind : CopiedKinds) {
        // Chunks of the same kind keep their order from the input.
        for (const auto& chunk : input.copied)
            if (ChunkKind(chunk.id, chunk.body) == kind) take(chunk);
    }
    if (!input.leftOut.empty()) output.warnings.push_back(messages::ChunksNotCarried(subject, input.leftOut, file));
    return output;
}

}  // namespace twinlace
