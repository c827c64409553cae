#pragma once

#include "ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Where the Broadcast Wave "bext" chunk keeps its fixed fields.
namespace twinlace::bext_fields {

inline constexpr std::size_t DescriptionBytes = 256;  // at the start
inline constexpr std::size_t TimeReferenceOffset = 338;
inline constexpr std::size_t VersionOffset = 346;
inline constexpr std::size_t UmidOffset = 348;
inline constexpr std::size_t UmidBytes = 64;
inline constexpr std::size_t LoudnessOffset = 412;
inline constexpr std::size_t LoudnessFields = 5;  // value, range, true peak, momentary, short-term
inline constexpr std::size_t LoudnessBytes = 2 * LoudnessFields;
inline constexpr std::size_t FixedBytes = 602;  // everything before CodingHistory
// Version 2 gave the loudness fields their meaning, with 0x7FFF for "not known";
// before it those bytes were reserved and zero.
inline constexpr std::uint16_t FirstVersionWithLoudness = 2;
inline constexpr std::uint16_t LoudnessNotKnown = 0x7FFF;

inline std::uint16_t Version(std::string_view body) {
    return body.size() < VersionOffset + 2 ? 0 : ReadLe16(reinterpret_cast<const unsigned char*>(body.data()) + VersionOffset);
}

// Whether the chunk is whole and gives its loudness fields a meaning.
inline bool HoldsLoudness(std::string_view body) {
    return body.size() >= FixedBytes && Version(body) >= FirstVersionWithLoudness;
}

// A loudness field's value: round(100 × the figure), within what 16 bits
// hold; a level too low to measure (silence) is the lowest of them.
inline std::int16_t LoudnessField(double figure) {
    const double hundredths = std::round(figure * 100);
    if (!(hundredths > -32767)) return -32767;
    return static_cast<std::int16_t>(std::min(hundredths, 32766.0));
}

}  // namespace twinlace::bext_fields
