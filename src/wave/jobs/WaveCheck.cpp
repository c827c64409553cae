#include "WaveCheck.h"

#include "ChannelCheck.h"
#include "ChannelPairing.h"
#include "ChannelSource.h"
#include "Messages.h"
#include "Observers.h"
#include "WaveError.h"
#include "WaveMetadata.h"

#include <algorithm>

namespace twinlace {

std::variant<TCheckPlan, TRefusal> PlanCheck(const std::filesystem::path& path) {
    const TWaveInfo info = ScanWave(path).info;
    if (auto refusal = CheckInterleaved(path, info)) return TRefusal{std::move(*refusal)};
    TWaveInfo channel = info;  // the file's channels as one mono file of them would be
    channel.nBlockAlign = static_cast<std::uint16_t>(info.nBlockAlign / info.nChannels);
    TCheckPlan plan;
    plan.path = path;
    plan.dataPosition = info.DataPosition;
    plan.format = OutputFormatOf({channel}, info.dwChannelMask);
    plan.format.channels = info.nChannels;
    plan.format.frames = info.DataSize / info.nBlockAlign;
    const auto layout = info.nChannels > 1 ? SplitNames(path, info, '.', path.parent_path(), {}).layout : std::nullopt;
    for (std::size_t at = 0; at < info.nChannels; ++at)
        plan.channelNames.push_back(messages::ChannelOf(at, layout ? layout->markers[at] : std::string(), path));
    return plan;
}

TWaveCheck RunCheck(const TCheckPlan& plan, const TFramesProgress& progress, const std::atomic<bool>* stop) {
    StopIfAsked(stop);
    const TOutputFormat& format = plan.format;
    const auto observers = ObserversFor({}, format, {true, plan.channelNames});
    const std::uint64_t bytes = format.DataBytes();
    const std::size_t blockBytes = std::max<std::size_t>(1, TChannelSource::BlockBytes / format.FrameBytes()) * format.FrameBytes();
    TChannelSource source(plan.path, plan.dataPosition, bytes, blockBytes);
    if (progress) progress(0, format.frames);
    for (std::uint64_t done = 0; done < bytes;) {
        StopIfAsked(stop);
        const auto some = static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, bytes - done));
        const unsigned char* samples = source.Next(some);
        for (const auto& observer : observers) observer->Add(samples, some);
        done += some;
        if (progress) progress(static_cast<std::int64_t>(done / format.FrameBytes()), format.frames);
    }
    TWritten found;
    for (const auto& observer : observers) observer->Finish([](TSlotName, const unsigned char*, std::size_t) {}, found);
    return {*found.loudness, std::move(found.findings)};
}

}  // namespace twinlace
