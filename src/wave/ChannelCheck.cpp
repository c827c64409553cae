#include "ChannelCheck.h"

#include "Messages.h"

#include <string_view>
#include <system_error>

namespace twinlace {
namespace {

// The stereo header stores twice the block align in 16 bits.
constexpr std::uint16_t LargestSampleBytes = 0x7FFF;

// Integer samples of different widths in equal containers combine (the wider
// width describes both); float samples must be the same kind of float.
bool HaveSameSampleFormat(const TWaveInfo& left, const TWaveInfo& right) {
    if (left.Coding != right.Coding) return false;
    return left.Coding != TSampleCoding::Float || left.wValidBitsPerSample == right.wValidBitsPerSample;
}

bool HasSupportedSampleSize(const TWaveInfo& channel) {
    return channel.nBlockAlign >= 1 && channel.nBlockAlign <= LargestSampleBytes &&
           channel.wBitsPerSample >= 1 && channel.wBitsPerSample <= 8 * channel.nBlockAlign;
}

}  // namespace

std::optional<std::string> CheckChannelPair(const TWaveInfo& left, const TWaveInfo& right) {
    const auto fail = [](std::string_view message) { return std::optional<std::string>(message); };
    if (left.Coding == TSampleCoding::Other) return fail(messages::LeftNotPcm);
    if (right.Coding == TSampleCoding::Other) return fail(messages::RightNotPcm);
    if (left.nChannels != 1) return fail(messages::LeftNotMono);
    if (right.nChannels != 1) return fail(messages::RightNotMono);
    if (left.nSamplesPerSec != right.nSamplesPerSec) return fail(messages::DifferentRates);
    if (left.nBlockAlign != right.nBlockAlign) return fail(messages::DifferentBlockAlign);
    if (left.DataSize != right.DataSize) return fail(messages::DifferentDataSizes);
    if (!HaveSameSampleFormat(left, right)) return fail(messages::DifferentSampleFormats);
    if (!HasSupportedSampleSize(left)) return fail(messages::LeftUnsupportedSampleSize);
    if (!HasSupportedSampleSize(right)) return fail(messages::RightUnsupportedSampleSize);
    if (left.DataPosition == NoDataChunk) return fail(messages::NoDataChunk);
    return std::nullopt;
}

std::optional<std::string> CheckOutputPath(const std::filesystem::path& output,
                                           const std::filesystem::path& left,
                                           const std::filesystem::path& right) {
    for (const auto* channel : {&left, &right}) {
        std::error_code notComparable;  // a missing file is no channel file
        if (std::filesystem::equivalent(output, *channel, notComparable))
            return std::string(messages::OutputIsChannel);
    }
    return std::nullopt;
}

std::optional<std::string> CheckCombine(const std::filesystem::path& output,
                                        const std::filesystem::path& leftPath,
                                        const std::filesystem::path& rightPath,
                                        const TWaveInfo& left,
                                        const TWaveInfo& right) {
    if (auto refusal = CheckChannelPair(left, right)) return refusal;
    return CheckOutputPath(output, leftPath, rightPath);
}

std::uint32_t SampleBytes(const TWaveInfo& channel) {
    return channel.nBlockAlign;
}

std::int64_t FrameCount(const TWaveInfo& channel) {
    return channel.DataSize / SampleBytes(channel);
}

}  // namespace twinlace
