#include "ChannelCheck.h"

#include "Messages.h"

#include <string_view>
#include <system_error>

namespace twinlace {
namespace {

constexpr std::uint16_t PcmFormat = 1;
// The stereo header stores twice the block align in 16 bits and the data size in
// 32 bits, of which 36 more bytes of header must fit into the RIFF size.
constexpr std::uint16_t LargestSampleBytes = 0x7FFF;
constexpr std::int64_t LargestStereoDataBytes = 0xFFFFFFFFLL - 36;

bool HasSupportedSampleSize(const TWaveInfo& channel) {
    return channel.nBlockAlign >= 1 && channel.nBlockAlign <= LargestSampleBytes &&
           channel.wBitsPerSample >= 1 && channel.wBitsPerSample <= 8 * channel.nBlockAlign;
}

}  // namespace

std::optional<std::string> CheckChannelPair(const TWaveInfo& left, const TWaveInfo& right) {
    const auto fail = [](std::string_view message) { return std::optional<std::string>(message); };
    if (left.wFormatTag != PcmFormat) return fail(messages::LeftNotPcm);
    if (right.wFormatTag != PcmFormat) return fail(messages::RightNotPcm);
    if (left.nChannels != 1) return fail(messages::LeftNotMono);
    if (right.nChannels != 1) return fail(messages::RightNotMono);
    if (left.nSamplesPerSec != right.nSamplesPerSec) return fail(messages::DifferentRates);
    if (left.nBlockAlign != right.nBlockAlign) return fail(messages::DifferentBlockAlign);
    if (left.DataSize != right.DataSize) return fail(messages::DifferentDataSizes);
    if (!HasSupportedSampleSize(left)) return fail(messages::LeftUnsupportedSampleSize);
    if (!HasSupportedSampleSize(right)) return fail(messages::RightUnsupportedSampleSize);
    if (left.DataPosition == NoDataChunk) return fail(messages::NoDataChunk);
    if (StereoDataBytes(left) > LargestStereoDataBytes) return fail(messages::OutputTooLarge);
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

std::int64_t StereoDataBytes(const TWaveInfo& channel) {
    return 2 * FrameCount(channel) * SampleBytes(channel);
}

}  // namespace twinlace
