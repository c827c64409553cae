#include "ChannelCheck.h"

#include "ChannelRefusals.h"
#include "HeldFolder.h"
#include "Messages.h"

#include <functional>
#include <string_view>
#include <system_error>

namespace twinlace {
namespace {

// The output header stores the block align of all channels in 16 bits.
constexpr std::uint32_t LargestFrameBytes = 0xFFFF;

// Integer samples of different widths in equal containers combine (the wider
// width describes both); float samples must be the same kind of float.
bool HaveSameSampleFormat(const TWaveInfo& a, const TWaveInfo& b) {
    if (a.Coding != b.Coding) return false;
    return a.Coding != TSampleCoding::Float || a.wValidBitsPerSample == b.wValidBitsPerSample;
}

// Readers take integer samples of 32 bits at most.
constexpr int WidestIntegerBits = 32;

// Whether a reader can take the samples' width: a float's container, or an
// integer of 32 bits at most.
bool ReadableSampleSize(const TWaveInfo& info) {
    return info.wBitsPerSample >= 1 && (info.Coding != TSampleCoding::Integer || info.wBitsPerSample <= WidestIntegerBits);
}

// Whether a file of `frameBytes` to a frame can state this rate: readers take
// it as a signed 32-bit number, and its bytes a second must fit in 32 bits.
bool StatableRate(std::uint32_t rate, std::uint64_t frameBytes) {
    return rate <= 0x7FFFFFFFu && rate * frameBytes <= 0xFFFFFFFFu;
}

// A frame of a mono file holds one sample in whole bytes (20 bits take 3).
unsigned BytesOfSample(const TWaveInfo& channel) {
    return static_cast<unsigned>((channel.wBitsPerSample + 7) / 8);
}

// What is wrong with a file's samples by themselves: none at all, or bytes
// past the last whole frame (which would be lost).
std::optional<std::string> SampleDamage(const TWaveInfo& info) {
    if (info.DataSize == 0) return std::string(messages::damage::NoSamples);
    if (const auto stray = static_cast<std::uint64_t>(info.DataSize % info.nBlockAlign); stray != 0)
        return messages::damage::PartialFrame(stray);
    return std::nullopt;
}

using TChannelTest = std::function<std::optional<std::string>(std::size_t channel)>;

// Runs `test` on every channel in order; the first refusal wins.
std::optional<std::string> EachChannel(std::size_t count, const TChannelTest& test) {
    for (std::size_t channel = 0; channel < count; ++channel)
        if (auto refusal = test(channel)) return refusal;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckChannels(const std::vector<TProbedChannel>& channels, TRefusalNames names) {
    std::vector<std::filesystem::path> paths;
    for (const auto& channel : channels) paths.push_back(channel.path);
    const messages::TChannelRefusals say(std::move(paths), names);
    const auto info = [&](std::size_t i) -> const TWaveInfo& { return channels[i].info; };
    const auto when = [](bool refused, std::string message) {
        return refused ? std::optional<std::string>(std::move(message)) : std::nullopt;
    };
    using D = messages::TDifference;
    const auto differs = [&](std::size_t i, D what) { return say.Differs(i, what, info(i), info(0)); };
    const std::size_t count = channels.size();
    const std::size_t largestSampleBytes = LargestFrameBytes / count;
    // Each step runs over all channels before the next, so a pair's checks
    // keep their order: Left before Right within each.
    const TChannelTest steps[] = {
        [&](std::size_t i) {
            if (!IsWaveFile(info(i))) return std::optional<std::string>(say.NotWav(i));
            // A damaged file is refused for its own fault, before what the fault makes it look like.
            if (!info(i).Damage.empty()) return std::optional<std::string>(say.Damaged(i, info(i).Damage));
            return when(info(i).Coding == TSampleCoding::Other, say.NotPcm(i));
        },
        [&](std::size_t i) { return when(info(i).nChannels != 1, say.NotMono(i)); },
        [&](std::size_t i) {
            if (info(i).nSamplesPerSec == 0) return std::optional<std::string>(say.RateZero(i));
            return when(!StatableRate(info(i).nSamplesPerSec, std::uint64_t{info(i).nBlockAlign} * count),
                        say.RateTooHigh(i, info(i).nSamplesPerSec));
        },
        [&](std::size_t i) { return when(info(i).nSamplesPerSec != info(0).nSamplesPerSec, differs(i, D::Rate)); },
        [&](std::size_t i) { return when(!HaveSameSampleFormat(info(i), info(0)), differs(i, D::SampleFormat)); },
        [&](std::size_t i) {
            if (!ReadableSampleSize(info(i)) || info(i).nBlockAlign > largestSampleBytes)
                return std::optional<std::string>(say.UnsupportedSampleSize(i));
            return when(info(i).nBlockAlign != BytesOfSample(info(i)),
                        say.BlockAlignDisagrees(i, info(i).nBlockAlign, info(i).wBitsPerSample, BytesOfSample(info(i))));
        },
        [&](std::size_t i) { return when(info(i).nBlockAlign != info(0).nBlockAlign, differs(i, D::BlockAlign)); },
        [&](std::size_t i) { return when(info(i).DataPosition == NoDataChunk, say.NoData(i)); },
        // Each channel's own fault is named before any difference it makes, and
        // when all channels share it.
        [&](std::size_t i) {
            const auto damage = SampleDamage(info(i));
            return damage ? std::optional<std::string>(say.Damaged(i, *damage)) : std::nullopt;
        },
        [&](std::size_t i) { return when(info(i).DataSize != info(0).DataSize, differs(i, D::DataSize)); },
    };
    for (const auto& step : steps)
        if (auto refusal = EachChannel(count, step)) return refusal;
    return std::nullopt;
}

std::optional<std::string> CheckInterleaved(const std::filesystem::path& path, const TWaveInfo& info) {
    const messages::TChannelRefusals say({path});
    if (!IsWaveFile(info) || info.nChannels == 0) return say.NotWav(0);
    if (!info.Damage.empty()) return say.Damaged(0, info.Damage);
    if (info.Coding == TSampleCoding::Other) return say.NotPcm(0);
    if (info.nChannels > MostChannels) return messages::TooManyChannels(path, info.nChannels, MostChannels);
    if (info.nSamplesPerSec == 0) return say.RateZero(0);
    if (!StatableRate(info.nSamplesPerSec, info.nBlockAlign)) return say.RateTooHigh(0, info.nSamplesPerSec);
    if (!ReadableSampleSize(info)) return say.UnsupportedSampleSize(0);
    const unsigned frameBytes = info.nChannels * BytesOfSample(info);
    if (info.nBlockAlign != frameBytes)
        return messages::FrameDisagrees(path, info.nBlockAlign, info.nChannels, info.wBitsPerSample, frameBytes);
    if (info.DataPosition == NoDataChunk) return say.NoData(0);
    return std::nullopt;
}

std::optional<std::string> CheckWholeFrames(const std::filesystem::path& path, const TWaveInfo& info) {
    const auto damage = SampleDamage(info);
    return damage ? std::optional<std::string>(messages::TChannelRefusals({path}).Damaged(0, *damage)) : std::nullopt;
}

std::optional<std::string> CheckChannelPair(const std::filesystem::path& leftPath, const TWaveInfo& left,
                                            const std::filesystem::path& rightPath, const TWaveInfo& right) {
    return CheckChannels({{leftPath, left}, {rightPath, right}});
}

std::optional<std::string> CheckOutputPath(const std::filesystem::path& output,
                                           const std::vector<TProbedChannel>& channels) {
    std::error_code missing;
    if (!std::filesystem::exists(StatusOf(output, true, missing))) return std::nullopt;  // a new file is no channel file
    for (const auto& channel : channels)
        if (SameFile(output, channel.path)) return std::string(messages::OutputIsChannel);
    return std::nullopt;
}

}  // namespace twinlace
