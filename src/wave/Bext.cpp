#include "Bext.h"

#include "BuildSettings.h"
#include "ByteOrder.h"

#include <cstdio>

namespace twinlace::bext {
namespace {

constexpr std::size_t TimeReferenceOffset = 338;
constexpr std::size_t VersionOffset = 346;
constexpr std::size_t LoudnessOffset = 412;
constexpr std::size_t LoudnessFields = 5;  // value, range, true peak, momentary, short-term
// Version 2 gave the loudness fields their meaning, with 0x7FFF for "not known";
// before it those bytes were reserved and zero.
constexpr std::uint16_t FirstVersionWithLoudness = 2;
constexpr std::uint16_t LoudnessNotKnown = 0x7FFF;

const unsigned char* Bytes(std::string_view body, std::size_t offset) {
    return reinterpret_cast<const unsigned char*>(body.data()) + offset;
}

std::string CodingHistoryLine(const TStereoFormat& format) {
    return "A=PCM,F=" + std::to_string(format.sampleRate) + ",W=" + std::to_string(format.validBits) +
           ",M=stereo,T=Twinlace " + FileVersion + "\r\n";
}

}  // namespace

std::optional<std::uint64_t> TimeReference(std::string_view body) {
    if (body.size() < TimeReferenceOffset + 8) return std::nullopt;
    return ReadLe64(Bytes(body, TimeReferenceOffset));
}

std::optional<std::string> ForStereo(std::string_view leftBody, const TStereoFormat& format) {
    if (leftBody.size() < FixedBytes) return std::nullopt;
    std::string body(leftBody);
    auto* fields = reinterpret_cast<unsigned char*>(body.data());
    const bool hasLoudness = ReadLe16(fields + VersionOffset) >= FirstVersionWithLoudness;
    for (std::size_t field = 0; field < LoudnessFields; ++field)
        WriteLe16(fields + LoudnessOffset + 2 * field, hasLoudness ? LoudnessNotKnown : 0);

    // CodingHistory is text whose lines end in CR LF; writers pad it with zero
    // bytes, and some end its last line with a lone CR or LF, or nothing.
    while (body.size() > FixedBytes && (body.back() == '\0' || body.back() == '\r' || body.back() == '\n')) body.pop_back();
    if (body.size() > FixedBytes) body += "\r\n";
    return body + CodingHistoryLine(format);
}

std::string FormatTimecode(std::uint64_t samples, std::uint32_t sampleRate) {
    if (sampleRate == 0) return std::to_string(samples) + " samples";
    const std::uint64_t seconds = samples / sampleRate;
    const std::uint64_t milliseconds = (samples % sampleRate) * 1000 / sampleRate;
    char text[48];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%03llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60),
                  static_cast<unsigned long long>(milliseconds));
    return text;
}

}  // namespace twinlace::bext
