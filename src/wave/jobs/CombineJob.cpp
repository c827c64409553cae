/*
 * Plans the joining of channel files into one WAV file, then carries that plan out. PlanCombine
 * scans each input, has the set checked and settles format, metadata and channel names; what it
 * objects to comes back as a TRefusal. RunCombine takes its work from the plan and streams block
 * after block from the reader to the writer. The file states recorded while planning tie the two
 * together: the output is committed only once the reader has found its inputs still as planned.
 */
#include "CombineJob.h"

#include "HeldFolder.h"
#include "InterleavingReader.h"
#include "Messages.h"
#include "OutputMetadata.h"
#include "OutputWriter.h"
#include "WaveError.h"
#include "WaveFormat.h"
#include "WaveMetadata.h"

namespace twinlace {
namespace {

namespace wf = wave_format;

// What the count of channels decides: a pair is stereo, one channel mono, and
// more take what the caller names.
struct TShape {
    std::uint32_t mask;
    std::vector<std::string> roles;
    std::string mode;
};

// From three channels on the layout decides; with one or two it is not looked at here, and without
// one the mask is 0 and no roles are named.
TShape ShapeOf(std::size_t channels, const TCombineSettings& settings) {
    if (channels == 1) return {wf::FrontCentre, {}, "mono"};
    if (channels == 2) return {wf::FrontLeft | wf::FrontRight, {"LEFT", "RIGHT"}, "stereo"};
    if (!settings.layout) return {0, {}, "multichannel"};
    return {settings.layout->mask, settings.layout->functions, settings.layout->name};
}

}  // namespace

std::variant<TCombinePlan, TRefusal> PlanCombine(const std::vector<std::filesystem::path>& inputs,
                                                 const std::filesystem::path& output, const TCombineSettings& settings) {
    if (inputs.empty() || inputs.size() > MostChannels) return TRefusal{messages::ChannelCount(MostChannels)};
    TCombinePlan plan;
    plan.output = output;
    std::vector<TChannelMetadata> metadata;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        TWaveScan scan = ScanWave(inputs[i]);
        if (settings.storeMd5) std::erase(scan.metadata.leftOut, "MD5");  // a new one takes its place
        // The state found by the scan stays in the plan, since RunCombine hands it to the reader
        // to compare the file with.
        plan.channels.push_back({inputs[i], scan.info, scan.file});
        const std::string name = inputs.size() == 2 ? (i == 0 ? "Left" : "Right") : messages::ShownPath(inputs[i].filename());
        // The list of markers may be shorter than the inputs; a channel past its end has none.
        const auto marker = i < settings.markers.size() ? settings.markers[i] : std::nullopt;
        metadata.push_back({std::move(scan.metadata), marker, name});
    }
    if (auto refusal = CheckChannels(plan.channels, settings.refusalNames)) return TRefusal{std::move(*refusal)};
    std::error_code ignored;
    const bool outputExists = std::filesystem::exists(StatusOf(output, true, ignored));
    if (outputExists)
        if (auto refusal = CheckOutputPath(output, plan.channels)) return TRefusal{std::move(*refusal)};

    std::vector<TWaveInfo> infos;
    for (const auto& channel : plan.channels) infos.push_back(channel.info);
    const TShape shape = ShapeOf(inputs.size(), settings);
    plan.format = OutputFormatOf(infos, shape.mask);
    plan.format.ambisonic = settings.layout && settings.layout->kind == TChannelLayout::TKind::BFormat;
    // BFormat marks the format itself, while AmbisonicChannels is passed on to the metadata alone,
    // so the two flags are never both true.
    const bool unnamedByHeader = settings.layout && settings.layout->kind == TChannelLayout::TKind::AmbisonicChannels;
    TOutputMetadata carried = MakeOutputMetadata(metadata, plan.format, shape.roles, shape.mode, settings.carryMetadata,
                                                 unnamedByHeader, settings.loudness);
    plan.metadata = std::move(carried.chunks);
    plan.warnings = std::move(carried.warnings);
    // Has to follow the move above, which would replace a chunk reserved earlier.
    if (settings.storeMd5) ReserveMd5Chunk(plan.metadata);
    plan.measureLoudness = settings.loudness;
    for (const auto& input : inputs) plan.channelNames.push_back(messages::ShownPath(input.filename()));
    plan.outputState = outputExists ? TOutputState::Exists : TOutputState::New;
    return plan;
}

TWritten RunCombine(const TCombinePlan& plan, TReplace replace, const TFramesProgress& progress,
                    const std::atomic<bool>* stop, const TOpenOutput& open) {
    StopIfAsked(stop);
    const TOutputFormat& format = plan.format;
    std::vector<TChannelData> channels;
    for (const auto& channel : plan.channels) channels.push_back({channel.path, channel.info.DataPosition, channel.state});
    // The reader comes before the writer, so an input that cannot be opened or has changed throws
    // before the TOutputWriter is made.
    TInterleavingReader reader(channels, format.frames, format.sampleBytes);
    TOutputWriter output(plan.output, FormOf(plan.form), format, plan.metadata, {plan.measureLoudness, plan.channelNames}, open);

    std::int64_t done = 0;
    if (progress) progress(done, format.frames);
    while (const auto block = reader.Next()) {
        StopIfAsked(stop);
        output.Write(block->bytes, block->frames * format.FrameBytes());
        done += static_cast<std::int64_t>(block->frames);
        if (progress) progress(done, format.frames);
    }
    // The loop asks before each write, so this catches a stop that came during the last one.
    StopIfAsked(stop);
    const TWritten written = output.Finish();
    // What was read is the file only if nothing changed it meanwhile.
    reader.ThrowIfChanged();
    output.Commit(replace);
    return written;
}

}  // namespace twinlace
