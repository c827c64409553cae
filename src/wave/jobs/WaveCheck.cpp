#include "WaveCheck.h"

#include "ChannelCheck.h"
#include "ChannelFaults.h"
#include "ChannelPairing.h"
#include "ChannelSource.h"
#include "LoudnessMeter.h"
#include "Messages.h"
#include "Observers.h"
#include "SampleDecoding.h"
#include "WaveError.h"
#include "WaveMetadata.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace twinlace {

std::variant<TCheckPlan, TRefusal> PlanCheck(const std::filesystem::path& path) {
    const TWaveInfo info = ScanWave(path).info;
    if (auto refusal = CheckInterleaved(path, info)) return TRefusal{std::move(*refusal)};
    if (auto refusal = CheckWholeFrames(path, info)) return TRefusal{std::move(*refusal)};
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

namespace {

// A file worth two parts: one second of priming and a thread are little beside it.
constexpr std::uint64_t BytesWorthTwoParts = 8 * 1024 * 1024;

// What one part of the file found.
struct TPartFound {
    std::unique_ptr<TChannelFaults> faults;
    std::unique_ptr<TLoudnessMeter> meter;
};

// Frames [first, first + frames) of the file measured and checked; the
// second before them primes the meter, and the last frames before them the
// runs at full scale.
TPartFound MeasurePart(const TCheckPlan& plan, std::int64_t first, std::int64_t frames, std::atomic<std::int64_t>& done,
                       const std::function<void()>& afterBlock, const std::atomic<bool>* stop, const std::atomic<bool>& abandoned) {
    const TOutputFormat& format = plan.format;
    const std::size_t frameBytes = format.FrameBytes();
    TPartFound found{std::make_unique<TChannelFaults>(format, plan.channelNames),
                     std::make_unique<TLoudnessMeter>(format.sampleRate, LoudnessWeightsOf(format))};
    TPlanarSamples planar(format);
    const std::size_t blockBytes = std::max<std::size_t>(1, TChannelSource::BlockBytes / frameBytes) * frameBytes;
    const auto at = [&](std::int64_t frame) { return plan.dataPosition + frame * static_cast<std::int64_t>(frameBytes); };
    // Each block of `bytes` from `source`, until they end or the check is given up.
    const auto eachBlock = [&](TChannelSource& source, std::uint64_t bytes, const auto& use) {
        for (std::uint64_t read = 0; read < bytes && !abandoned;) {
            StopIfAsked(stop);
            const auto some = static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, bytes - read));
            use(source.Next(some), some);
            read += some;
        }
    };
    if (first > 0) {
        const auto primed = std::min<std::int64_t>(first, format.sampleRate);
        const auto primedBytes = static_cast<std::uint64_t>(primed) * frameBytes;
        TChannelSource before(plan.path, at(first - primed), primedBytes, blockBytes);
        eachBlock(before, primedBytes, [&](const unsigned char* samples, std::size_t some) {
            const std::size_t decoded = planar.Decode(samples, some);
            found.meter->Prime(planar.Channels(), decoded);
        });
        const auto runBytes = static_cast<std::size_t>(std::min<std::int64_t>(first, ClipRunSamples)) * frameBytes;
        TChannelSource edge(plan.path, at(first) - static_cast<std::int64_t>(runBytes), runBytes, runBytes);
        found.faults->StartAt(first, edge.Next(runBytes), runBytes);
    }
    const std::uint64_t bytes = static_cast<std::uint64_t>(frames) * frameBytes;
    TChannelSource source(plan.path, at(first), bytes, blockBytes);
    eachBlock(source, bytes, [&](const unsigned char* samples, std::size_t some) {
        found.faults->Add(samples, some);
        const std::size_t decoded = planar.Decode(samples, some);
        found.meter->Add(planar.Channels(), decoded);
        done += static_cast<std::int64_t>(decoded);
        if (afterBlock) afterBlock();
    });
    return found;
}

}  // namespace

TWaveCheck RunCheck(const TCheckPlan& plan, const TFramesProgress& progress, const std::atomic<bool>* stop) {
    StopIfAsked(stop);
    const TOutputFormat& format = plan.format;
    if (progress) progress(0, format.frames);
    // A large file in two halves, each read and measured on a core of its
    // own: the meter is slower than the disk, and halves need no copy
    // between threads. The second half begins at a whole step of the meter.
    std::int64_t split = format.frames;
    if (format.DataBytes() >= BytesWorthTwoParts) {
        const auto step = static_cast<std::int64_t>(LoudnessStepFrames(format.sampleRate));
        split = format.frames / 2 / step * step;
    }
    std::atomic<std::int64_t> done{0};
    std::atomic<bool> abandoned{false};
    TPartFound later;
    std::exception_ptr laterFailed;
    std::thread second;
    if (split < format.frames) {
        second = std::thread([&] {
            try {
                later = MeasurePart(plan, split, format.frames - split, done, nullptr, stop, abandoned);
            } catch (...) {
                laterFailed = std::current_exception();
                abandoned = true;
            }
        });
    }
    TPartFound found;
    try {
        // Progress counts both halves' frames; it is told on this thread alone.
        const auto tell = [&] { progress(done, format.frames); };
        found = MeasurePart(plan, 0, split, done, progress ? tell : std::function<void()>(), stop, abandoned);
    } catch (...) {
        abandoned = true;
        if (second.joinable()) second.join();
        throw;
    }
    if (second.joinable()) second.join();
    if (laterFailed) std::rethrow_exception(laterFailed);
    if (later.faults) {
        found.faults->Append(*later.faults);
        found.meter->Append(*later.meter);
    }
    if (progress) progress(format.frames, format.frames);
    return {found.meter->Result(), found.faults->Findings()};
}

}  // namespace twinlace
