// Channel files from one input: the first two bytes give the left file's
// length (its low 12 bits) and the options (its top four): how many channels
// (a pair, or 3, 6 or 8 with one of their layouts, which the input's length
// picks), an MD5 chunk, metadata left out.
// The rest is the left file and then the right one; channels past two take
// them in turn. A set that passes the checks is combined, and the result is
// probed again: its header must agree with its size and its samples with the
// inputs, in the plain and in the RF64 shape, the metadata it carries must
// read back, a stored MD5 must verify, and a split must give each channel back.
// No input touches the disk: the files are in memory (memfd), and the
// outputs are written through an output file of memory.
#include <twinlace/ChannelLayout.h>
#include <twinlace/CombineJob.h>
#include <twinlace/Md5Check.h>
#include <twinlace/OutputHeader.h>
#include <twinlace/SplitJob.h>
#include <twinlace/WaveInfo.h>
#include <twinlace/WaveMetadata.h>

#include "MemoryFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using twinlace::TWaveInfo;

// What the top four bits of the length word ask for.
struct TOptions {
    std::size_t channels = 2;
    bool storeMd5 = false;
    bool carryMetadata = true;
};

TOptions OptionsOf(std::uint16_t word) {
    constexpr std::size_t channelCounts[] = {2, 3, 6, 8};
    return {channelCounts[(word >> 12) & 3], (word & 0x4000) != 0, (word & 0x8000) == 0};
}

// One of the known layouts of `channels` channels, by `choice`; none for a pair.
std::optional<twinlace::TChannelLayout> LayoutOf(std::size_t channels, std::size_t choice) {
    if (channels == 2) return std::nullopt;
    std::vector<twinlace::TChannelLayout> layouts;
    for (const auto& layout : twinlace::KnownLayouts())
        if (layout.Channels() == channels) layouts.push_back(layout);
    Require(!layouts.empty());
    return layouts[choice % layouts.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto word = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    const TOptions options = OptionsOf(word);
    const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t split = std::min<std::size_t>(input.size(), word & 0x0FFF);
    const std::string images[] = {input.substr(0, split), input.substr(split)};
    std::vector<fs::path> channels;
    for (std::size_t i = 0; i < options.channels; ++i) channels.push_back(MemoryFile(i).Fill(images[i % 2]));
    const fs::path output = OutputFolder / "out.wav";
    committed.clear();

    twinlace::TCombineSettings settings;
    settings.layout = LayoutOf(options.channels, size);  // the input's length picks among the layouts of its count
    settings.storeMd5 = options.storeMd5;
    settings.carryMetadata = options.carryMetadata;
    // The channels' markers, as names would give them: a polyphonic iXML's tracks are found by them.
    const auto markers = settings.layout ? settings.layout->markers : std::vector<std::string>{"L", "R"};
    settings.markers.assign(markers.begin(), markers.end());
    const auto planned = twinlace::PlanCombine(channels, output, settings);
    if (std::holds_alternative<twinlace::TRefusal>(planned)) return 0;
    const auto& plan = std::get<twinlace::TCombinePlan>(planned);
    const twinlace::TWritten written = twinlace::RunCombine(plan, twinlace::TReplace::Never, nullptr, nullptr, InMemory);
    const TWaveInfo& leftInfo = plan.channels[0].info;
    const TWaveInfo& rightInfo = plan.channels[1].info;
    const twinlace::TOutputFormat& format = plan.format;
    const std::size_t count = options.channels;

    const std::string& interleaved = committed.at(output);
    std::istringstream back(interleaved);
    const auto dataBytes = static_cast<std::int64_t>(format.DataBytes());
    const auto headerBytes = static_cast<std::int64_t>(twinlace::MakeOutputHeader(format, plan.metadata).size());
    // Whatever the inputs claim, the metadata adds at most a small fixed amount per channel.
    Require(headerBytes <= 256 + static_cast<std::int64_t>(9 + count) * static_cast<std::int64_t>(twinlace::LargestMetadataChunkBytes + 256));
    Require(written.bytes == interleaved.size());
    const twinlace::TWaveMetadata carried = twinlace::ReadWaveMetadata(back);
    // An MD5 chunk is the file's own, never carried on.
    Require(carried.refused.empty() && carried.leftOut == (options.storeMd5 ? std::vector<std::string>{"MD5"} : std::vector<std::string>{}));
    for (const auto& chunk : plan.metadata) {
        if (chunk.id == twinlace::Md5ChunkId) continue;  // filled in after the samples
        const std::string kind = twinlace::ChunkKind(chunk.id, chunk.body);
        const std::optional<std::string>* named = kind == "bext" ? &carried.bext : kind == "iXML" ? &carried.ixml
                                                 : kind == "LIST INFO"                          ? &carried.listInfo
                                                                                                : nullptr;
        if (named != nullptr) {
            Require(named->has_value() && **named == chunk.body);
        } else {
            Require(std::find(carried.copied.begin(), carried.copied.end(), chunk) != carried.copied.end());
        }
    }
    const auto byteRate = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(leftInfo.nSamplesPerSec * std::uint64_t{count} * leftInfo.nBlockAlign, 0xFFFFFFFFull));
    const bool isFloat = leftInfo.Coding == twinlace::TSampleCoding::Float;
    const std::uint16_t tag = format.extensible ? 0xFFFE : isFloat ? 3 : 1;
    Require(count == 2 || format.extensible);
    const std::uint32_t mask = settings.layout ? settings.layout->mask : 0x3u;
    const TWaveInfo expected{.wFormatTag = tag,
                             .nChannels = static_cast<std::uint16_t>(count),
                             .nSamplesPerSec = leftInfo.nSamplesPerSec,
                             .nAvgBytesPerSec = byteRate,
                             .nBlockAlign = static_cast<std::uint16_t>(count * leftInfo.nBlockAlign),
                             .wBitsPerSample = std::max(leftInfo.wBitsPerSample, rightInfo.wBitsPerSample),
                             .DataPosition = headerBytes,
                             .DataSize = dataBytes,
                             .Coding = leftInfo.Coding,
                             .wValidBitsPerSample = std::max(leftInfo.wValidBitsPerSample, rightInfo.wValidBitsPerSample),
                             .Container = twinlace::TContainer::Riff,
                             .dwChannelMask = format.extensible ? mask : 0u};
    back.clear();
    Require(twinlace::ReadWaveInfo(back) == expected);
    Require(static_cast<std::int64_t>(interleaved.size()) == headerBytes + dataBytes + dataBytes % 2);
    std::uint32_t riffSize;
    std::memcpy(&riffSize, interleaved.data() + 4, 4);
    Require(riffSize == interleaved.size() - 8);

    // The same file in its RF64 shape must say the same about the same samples.
    const auto rf64Header = twinlace::MakeOutputHeader(format, plan.metadata, 0);
    std::istringstream rf64(std::string(rf64Header.begin(), rf64Header.end()) + interleaved.substr(static_cast<std::size_t>(headerBytes)));
    TWaveInfo expectedRf64 = expected;
    expectedRf64.DataPosition = static_cast<std::int64_t>(rf64Header.size());
    expectedRf64.Container = twinlace::TContainer::Rf64;
    Require(twinlace::ReadWaveInfo(rf64) == expectedRf64);

    const std::size_t sample = leftInfo.nBlockAlign;
    const std::size_t frames = static_cast<std::size_t>(dataBytes) / (count * sample);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const char* out = interleaved.data() + headerBytes + count * sample * frame;
        for (std::size_t channel = 0; channel < count; ++channel) {
            const TWaveInfo& info = plan.channels[channel].info;
            Require(std::memcmp(out + channel * sample, images[channel % 2].data() + info.DataPosition + sample * frame, sample) == 0);
        }
    }

    const fs::path& again = MemoryFile(OutputAgain).Fill(interleaved);
    if (options.storeMd5) {
        const twinlace::TMd5Check check = twinlace::CheckStoredMd5(again);
        Require(check.verdict == twinlace::TMd5Verdict::Matches && written.md5 && *written.md5 == check.stored);
    }

    // Split again, the file gives back each channel's samples.
    twinlace::TSplitSettings splitSettings;
    splitSettings.outputFolder = OutputFolder;
    splitSettings.storeMd5 = options.storeMd5;
    splitSettings.carryMetadata = options.carryMetadata;
    const auto splitPlanned = twinlace::PlanSplit(again, splitSettings);
    Require(std::holds_alternative<twinlace::TSplitPlan>(splitPlanned));
    const auto& splitPlan = std::get<twinlace::TSplitPlan>(splitPlanned);
    Require(splitPlan.outputs.size() == count);
    const auto splitWritten = twinlace::RunSplit(splitPlan, twinlace::TReplace::Never, nullptr, nullptr, InMemory);
    const std::size_t channelBytes = frames * sample;
    for (std::size_t channel = 0; channel < count; ++channel) {
        const std::string& mono = committed.at(splitPlan.outputs[channel].path);
        std::istringstream monoStream(mono);
        const TWaveInfo monoInfo = twinlace::ReadWaveInfo(monoStream);
        const TWaveInfo& info = plan.channels[channel].info;
        Require(monoInfo.DataSize == static_cast<std::int64_t>(channelBytes));
        Require(mono.compare(static_cast<std::size_t>(monoInfo.DataPosition), channelBytes, images[channel % 2],
                             static_cast<std::size_t>(info.DataPosition), channelBytes) == 0);
        if (options.storeMd5) {
            const auto check = twinlace::CheckStoredMd5(MemoryFile(OutputAgain).Fill(mono));
            Require(check.verdict == twinlace::TMd5Verdict::Matches && splitWritten[channel].md5 == check.stored);
        }
    }
    return 0;
}
