/*
 * Decides whether two mono wave files can be joined into one stereo file, and says why not.
 * CheckCombine asks CheckChannelPair first and CheckOutputPath second, and the first reason found
 * is the one returned; an empty result means the combine may go ahead. The size helpers at the end
 * rely on a pair that has passed.
 */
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
    // The coding must match first, since the width of a float sample says nothing about an integer
    // one.
    if (left.Coding != right.Coding) return false;
    return left.Coding != TSampleCoding::Float || left.wValidBitsPerSample == right.wValidBitsPerSample;
}

// The checks of one channel file on its own, in order.
std::optional<std::string> CheckSampleSize(std::string_view channel, const std::filesystem::path& path,
                                           const TWaveInfo& info, std::string_view unsupported) {
    // Twice 0x7FFF is 65534, which still fits in 16 bits; one byte more per sample would give
    // 65536 and overflow the field. A width of zero bits is refused here too.
    if (info.wBitsPerSample < 1 || info.nBlockAlign > LargestSampleBytes) return std::string(unsupported);
    // A frame of a mono file holds one sample in whole bytes (20 bits take 3).
    const auto expected = static_cast<unsigned>((info.wBitsPerSample + 7) / 8);
    // Adding 7 rounds up to whole bytes: 16 bits give 2 and 24 bits give 3. A 24-bit sample stored
    // in 4 bytes is therefore refused, with both numbers in the message.
    if (info.nBlockAlign != expected)
        return messages::BlockAlignDisagrees(channel, path, info.nBlockAlign, info.wBitsPerSample, expected);
    return std::nullopt;
}

}  // namespace

// The order of the tests decides which message the user sees when several apply, and later tests
// build on earlier ones: the sample size check takes a frame to be one sample, which holds only
// after both files are known to be mono.
std::optional<std::string> CheckChannelPair(const std::filesystem::path& leftPath, const TWaveInfo& left,
                                            const std::filesystem::path& rightPath, const TWaveInfo& right) {
    const auto fail = [](std::string_view message) { return std::optional<std::string>(message); };
    if (!IsWaveFile(left)) return fail(messages::LeftNotWav);
    if (left.Coding == TSampleCoding::Other) return fail(messages::LeftNotPcm);
    if (!IsWaveFile(right)) return fail(messages::RightNotWav);
    if (right.Coding == TSampleCoding::Other) return fail(messages::RightNotPcm);
    if (left.nChannels != 1) return fail(messages::LeftNotMono);
    if (right.nChannels != 1) return fail(messages::RightNotMono);
    if (left.nSamplesPerSec == 0) return fail(messages::LeftRateZero);
    if (right.nSamplesPerSec == 0) return fail(messages::RightRateZero);
    if (left.nSamplesPerSec != right.nSamplesPerSec) return fail(messages::DifferentRates);
    if (!HaveSameSampleFormat(left, right)) return fail(messages::DifferentSampleFormats);
    if (auto refusal = CheckSampleSize("Left", leftPath, left, messages::LeftUnsupportedSampleSize)) return refusal;
    if (auto refusal = CheckSampleSize("Right", rightPath, right, messages::RightUnsupportedSampleSize)) return refusal;
    // Equal containers are enough for integers: 20 and 24 bits both take 3 bytes and pass, while
    // 16 and 24 bits differ and are refused.
    if (left.nBlockAlign != right.nBlockAlign) return fail(messages::DifferentBlockAlign);
    // A missing data chunk is marked by a special position, so it is ruled out before the sizes
    // are compared.
    if (left.DataPosition == NoDataChunk) return fail(messages::LeftNoDataChunk);
    if (right.DataPosition == NoDataChunk) return fail(messages::RightNoDataChunk);
    // The sizes must agree to the byte, so neither channel is cut or padded.
    if (left.DataSize != right.DataSize) return fail(messages::DifferentDataSizes);
    return std::nullopt;
}

std::optional<std::string> CheckOutputPath(const std::filesystem::path& output,
                                           const std::filesystem::path& left,
                                           const std::filesystem::path& right) {
    for (const auto* channel : {&left, &right}) {
        std::error_code notComparable;  // a missing file is no channel file
        // An output that does not exist yet makes the comparison fail, which gives false and lets
        // the new file through.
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
    // The pair comes first because its test needs only the information already read, while the
    // output test asks the file system.
    if (auto refusal = CheckChannelPair(leftPath, left, rightPath, right)) return refusal;
    return CheckOutputPath(output, leftPath, rightPath);
}

std::uint32_t SampleBytes(const TWaveInfo& channel) {
    // A mono frame is a single sample, so the block align is its size.
    return channel.nBlockAlign;
}

std::int64_t FrameCount(const TWaveInfo& channel) {
    // Integer division drops an incomplete last frame: 10 bytes of 3-byte samples give 3 frames. A
    // checked pair has at least 1 byte per sample, so the divisor is not zero.
    return channel.DataSize / SampleBytes(channel);
}

}  // namespace twinlace
