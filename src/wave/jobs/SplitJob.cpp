/*
 * Splits one interleaved WAV file into a mono file per channel, in up to three steps that share a
 * TSplitPlan. PlanSplit scans the input and either refuses it, finds nothing to split, or fills
 * the plan with formats, metadata and the output paths that already exist. AdoptPresentOutputs
 * compares those existing files with the input's samples and marks the matching ones as present;
 * RunSplit then writes the channels not so marked and commits them together at the end. Both read
 * through TChannelBlocks, which goes through the samples once, front to back, so each of them
 * builds its own.
 */
#include "SplitJob.h"

#include "ByteBuffer.h"
#include "ChannelCheck.h"
#include "ChannelFaults.h"
#include "ChannelLayout.h"
#include "ChannelPairing.h"
#include "ChannelSource.h"
#include "FileIo.h"
#include "HeldFolder.h"
#include "Interleave.h"
#include "Ixml.h"
#include "Messages.h"
#include "OutputMetadata.h"
#include "OutputWriter.h"
#include "WaveError.h"
#include "WaveMetadata.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace twinlace {
namespace {

namespace fs = std::filesystem;

// Bytes written to each mono file at a time: large enough that the calls
// cost little beside the copies, so that memory stays a few MiB per channel.
constexpr std::size_t SplitBlockBytes = 512 * 1024;

// The speaker of each channel of an extensible file: its mask's bits, lowest
// first, the reserved ones left out; channels past them name none.
std::vector<std::uint32_t> SpeakerBits(std::uint32_t mask, std::size_t channels) {
    mask &= ~ReservedSpeakerBits;
    std::vector<std::uint32_t> bits(channels, 0);
    for (std::size_t channel = 0; channel < channels && mask != 0; ++channel) {
        // Isolates the lowest set bit, and the next line clears it. A mask of 6 gives the first
        // channel 2 and leaves 4 for the second; with the mask then 0, a third channel keeps 0.
        bits[channel] = mask & (~mask + 1);
        mask &= mask - 1;
    }
    return bits;
}

// A short file's block is the whole file.
std::size_t FramesPerBlock(const TSplitPlan& plan) {
    // A frame holds one sample per output, so this comes to SplitBlockBytes divided by the sample
    // size whatever the channel count: 174762 frames for 3-byte samples.
    const std::size_t most = std::max<std::size_t>(1, plan.outputs.size() * SplitBlockBytes / plan.inputFrameBytes);
    // The lower bound of 1 keeps the block from being empty when the file has no frames.
    return static_cast<std::size_t>(std::clamp<std::int64_t>(plan.frames, 1, static_cast<std::int64_t>(most)));
}

// Frames read from the interleaved file at a time: few enough that they
// stay in the cache while they are split; a block of the channels takes
// several reads.
constexpr std::size_t ReadBytes = 256 * 1024;
// For stereo with 3-byte samples a read is 262144 / 6 = 43690 frames, so a full block of 174762
// takes four such reads and a fifth of 2 frames.
std::size_t FramesPerRead(const TSplitPlan& plan) {
    return std::min(FramesPerBlock(plan), std::max<std::size_t>(1, ReadBytes / plan.inputFrameBytes));
}

// The read size given here has to agree with framesPerRead_ in TChannelBlocks, whose Next asks for
// at most that many frames at once.
TChannelSource InterleavedSource(const TSplitPlan& plan) {
    return TChannelSource(plan.input, plan.dataPosition, static_cast<std::uint64_t>(plan.frames) * plan.inputFrameBytes,
                          FramesPerRead(plan) * plan.inputFrameBytes, plan.inputState);
}

// One block of every channel's samples, split from the interleaved file.
class TChannelBlocks {
public:
    explicit TChannelBlocks(const TSplitPlan& plan)
        : source_(InterleavedSource(plan)), frameBytes_(plan.inputFrameBytes),
          sampleBytes_(plan.inputFrameBytes / plan.outputs.size()),
          framesPerBlock_(FramesPerBlock(plan)), framesPerRead_(FramesPerRead(plan)),
          samples_(plan.outputs.size() * framesPerBlock_ * sampleBytes_) {
        // Channels lie one after another in samples_, each with room for a full block. The
        // pointers kept here go straight into that buffer, so it must not be resized afterwards.
        for (std::size_t channel = 0; channel < plan.outputs.size(); ++channel)
            starts_.push_back(samples_.data() + channel * framesPerBlock_ * sampleBytes_);
        at_.resize(starts_.size());
    }

    std::size_t BlockFrames() const { return framesPerBlock_; }
    // Reads the next `frames` frames (at most a block) and splits them,
    // showing each read to `observer` while it is in the cache.
    void Next(std::size_t frames, TSampleObserver* observer = nullptr) {
        for (std::size_t done = 0; done < frames;) {
            const std::size_t some = std::min(framesPerRead_, frames - done);
            // Each read lands behind the frames already split in this call, so the write positions
            // are worked out afresh from the start of each channel's area.
            for (std::size_t channel = 0; channel < starts_.size(); ++channel) at_[channel] = starts_[channel] + done * sampleBytes_;
            const unsigned char* interleaved = source_.Next(some * frameBytes_);
            if (observer) observer->Add(interleaved, some * frameBytes_);
            Deinterleave(interleaved, starts_.size(), at_.data(), some, sampleBytes_);
            done += some;
        }
    }
    // Holds the frames of the latest Next, which overwrites them from the start; after a short
    // last block, what lies beyond its frames is left over from earlier.
    const unsigned char* Channel(std::size_t channel) const { return starts_[channel]; }
    void ThrowIfChanged() const { source_.ThrowIfChanged(); }

private:
    TChannelSource source_;
    // Members are initialised in the order declared: samples_ is sized from sampleBytes_ and
    // framesPerBlock_, so it has to stay below them.
    const std::size_t frameBytes_, sampleBytes_, framesPerBlock_, framesPerRead_;
    TByteBuffer samples_;
    std::vector<unsigned char*> starts_, at_;
};

// Whether the file at `path` is a mono WAV of exactly `format`'s shape.
bool HasFormOf(const fs::path& path, const TOutputFormat& format, std::int64_t& dataPosition) {
    try {
        const TWaveInfo info = ScanWave(path).info;
        // Set before the form is judged, so the caller may use it only when the result is true.
        dataPosition = info.DataPosition;
        return IsWaveFile(info) && info.nChannels == 1 && info.nSamplesPerSec == format.sampleRate &&
               info.nBlockAlign == format.sampleBytes && info.wBitsPerSample == format.bitsPerSample &&
               static_cast<std::uint64_t>(info.DataSize) == format.DataBytes();
    } catch (const TWaveError&) {
        // A file that can't be scanned as a wave counts as having another form; exceptions of
        // other types pass through to the caller.
        return false;
    }
}

// The input as the channel check reads it: its channels interleaved.
TOutputFormat InputFormatOf(const TSplitPlan& plan) {
    // Every field but the channel count comes from the first output, so sampleBytes remains the
    // size of one channel's sample. The plan needs at least one output.
    TOutputFormat format = plan.outputs.front().format;
    format.channels = static_cast<std::uint16_t>(plan.outputs.size());
    return format;
}

}  // namespace

std::variant<TSplitPlan, TRefusal, TNothingToSplit> PlanSplit(const fs::path& input, const TSplitSettings& settings) {
    TWaveScan scan = ScanWave(input);
    if (settings.storeMd5) std::erase(scan.metadata.leftOut, "MD5");  // a new one takes its place
    const TWaveInfo& info = scan.info;
    // Tested ahead of the checks below, so that a mono file is reported as nothing to split and
    // not as a refusal.
    if (IsWaveFile(info) && info.nChannels == 1) return TNothingToSplit{messages::IsMono(input)};
    if (auto refusal = CheckInterleaved(input, info)) return TRefusal{std::move(*refusal)};
    if (auto refusal = CheckWholeFrames(input, info)) return TRefusal{std::move(*refusal)};

    const fs::path folder = settings.outputFolder ? *settings.outputFolder : input.parent_path();
    const auto functions = scan.metadata.ixml ? ixml::TrackFunctions(*scan.metadata.ixml, info.nChannels) : std::vector<std::string>{};
    const TSplitNames names = SplitNames(input, info, settings.separator, folder, functions);
    for (const auto& name : names.files)
        if (CheckOutputPath(name, {{input, info}})) return TRefusal{messages::OutputIsInput(input)};

    TSplitPlan plan;
    plan.input = input;
    plan.inputState = scan.file;
    plan.dataPosition = info.DataPosition;
    plan.inputFrameBytes = info.nBlockAlign;
    plan.frames = info.DataSize / info.nBlockAlign;
    TWaveInfo channelInfo = info;  // one channel's samples, as a mono file of them would say
    // Must come before the next line, which multiplies by the reduced value. With 6-byte stereo
    // frames and 1000 of them, the block becomes 3 bytes and the data 3000.
    channelInfo.nBlockAlign = static_cast<std::uint16_t>(info.nBlockAlign / info.nChannels);
    channelInfo.DataSize = plan.frames * channelInfo.nBlockAlign;
    const auto speakers = SpeakerBits(info.dwChannelMask, info.nChannels);
    // Made once outside the loop, so that the metadata of all the channels carries the same
    // identifier.
    const std::string family = ixml::NewUid();
    for (std::size_t channel = 0; channel < info.nChannels; ++channel) {
        TOutputFormat format = OutputFormatOf({channelInfo}, speakers[channel]);
        const std::string role = names.layout ? names.layout->functions[channel] : std::string();
        TOutputMetadata metadata = MakeSplitMetadata(scan.metadata, format, channel, info.nChannels, role, family,
                                                     messages::ShownPath(input.filename()), settings.carryMetadata,
                                                     settings.loudness);
        // The plan takes its warnings from the first channel alone, so they aren't repeated for
        // each output.
        if (channel == 0) plan.warnings = std::move(metadata.warnings);
        std::error_code ignored;
        // An existing output is no refusal here. It is noted in the plan, and AdoptPresentOutputs
        // can later tell whether its samples match.
        if (fs::exists(StatusOf(names.files[channel], true, ignored))) plan.existing.push_back(names.files[channel]);
        // Has to happen before the chunks are moved into the plan on the next line.
        if (settings.storeMd5) ReserveMd5Chunk(metadata.chunks);
        plan.outputs.push_back({names.files[channel], format, std::move(metadata.chunks)});
        plan.channelNames.push_back(messages::ChannelOf(channel, names.layout ? names.layout->markers[channel] : std::string(), input));
    }
    plan.measureLoudness = settings.loudness;
    return plan;
}

// Returns the path of the first existing output found to differ in form or samples, or nothing
// when all of them match. Outputs that don't exist yet are no mismatch. Only form and samples are
// compared, not the other metadata.
std::optional<fs::path> AdoptPresentOutputs(TSplitPlan& plan, const std::atomic<bool>* stop) {
    const std::size_t channels = plan.outputs.size();
    const std::size_t sampleBytes = plan.inputFrameBytes / channels;
    std::vector<std::unique_ptr<TInputFile>> present(channels);
    for (std::size_t channel = 0; channel < channels; ++channel) {
        const fs::path& path = plan.outputs[channel].path;
        // A null entry in `present` stands for a channel with no file yet, which the comparison
        // below passes over.
        if (std::find(plan.existing.begin(), plan.existing.end(), path) == plan.existing.end()) continue;
        std::int64_t dataPosition = 0;
        if (!HasFormOf(path, plan.outputs[channel].format, dataPosition)) return path;
        present[channel] = std::make_unique<TInputFile>(path);
        // From here the file is read in sequence, in step with the blocks, so no further seek is
        // needed.
        present[channel]->Seek(dataPosition);
    }
    TChannelBlocks blocks(plan);
    const std::size_t framesPerBlock = blocks.BlockFrames();
    TByteBuffer held(framesPerBlock * sampleBytes);
    for (std::int64_t done = 0; done < plan.frames;) {
        StopIfAsked(stop);
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(framesPerBlock), plan.frames - done));
        blocks.Next(count);
        for (std::size_t channel = 0; channel < channels; ++channel) {
            if (!present[channel]) continue;
            present[channel]->ReadExactly(held.data(), count * sampleBytes);
            if (std::memcmp(blocks.Channel(channel), held.data(), count * sampleBytes) != 0) return plan.outputs[channel].path;
        }
        done += static_cast<std::int64_t>(count);
    }
    // Set only after every block has matched, so an early return or a stop leaves the plan as it
    // was. With no frames at all, matching form is enough.
    for (std::size_t channel = 0; channel < channels; ++channel) plan.outputs[channel].present = present[channel] != nullptr;
    return std::nullopt;
}

std::vector<TWritten> RunSplit(const TSplitPlan& plan, TReplace replace, const TFramesProgress& progress,
                               const std::atomic<bool>* stop, const TOpenOutput& open) {
    StopIfAsked(stop);
    const std::size_t channels = plan.outputs.size();
    const std::size_t sampleBytes = plan.inputFrameBytes / channels;
    TChannelBlocks blocks(plan);
    const std::size_t framesPerBlock = blocks.BlockFrames();

    std::vector<std::unique_ptr<TOutputWriter>> writers;
    // The list keeps one entry per channel, null where the file is already present, so that a
    // channel's index is the same in all the lists.
    for (const auto& output : plan.outputs)
        writers.push_back(output.present ? nullptr
                                         : std::make_unique<TOutputWriter>(output.path, FormOf(plan.form), output.format, output.metadata,
                                                                           TMeasures{plan.measureLoudness, {}}, open));
    TChannelFaults faults(InputFormatOf(plan), plan.channelNames);

    std::int64_t done = 0;
    if (progress) progress(done, plan.frames);
    while (done < plan.frames) {
        StopIfAsked(stop);
        // The last block may be short: 400000 frames in blocks of 174762 give two full ones and
        // one of 50476.
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(framesPerBlock), plan.frames - done));
        // The observer sees the interleaved reads, so channels whose files are already present are
        // examined too, though not written.
        blocks.Next(count, &faults);
        for (std::size_t channel = 0; channel < channels; ++channel)
            if (writers[channel]) writers[channel]->Write(blocks.Channel(channel), count * sampleBytes);
        done += static_cast<std::int64_t>(count);
        if (progress) progress(done, plan.frames);
    }
    StopIfAsked(stop);
    std::vector<TWritten> written;
    std::vector<TOutputWriter*> named;
    for (std::size_t channel = 0; channel < channels; ++channel) {
        const TSplitOutput& output = plan.outputs[channel];
        // A present output has no writer to finish, so its entry is made from the planned format
        // and metadata. The results stay in channel order.
        written.push_back(writers[channel] ? writers[channel]->Finish() : OutputFileOf(FormOf(plan.form), output.format, output.metadata));
        named.push_back(writers[channel].get());
    }
    // Needs the first entry of `written`, and all frames seen, so it follows both loops.
    faults.Finish(nullptr, written.front());
    // What was read is the file only if nothing changed it meanwhile.
    blocks.ThrowIfChanged();
    // Kept last: a stop or an exception in any step above leaves the function before an output is
    // committed.
    CommitTogether(named, replace);
    return written;
}

}  // namespace twinlace
