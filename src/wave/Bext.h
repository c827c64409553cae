#pragma once

#include "StereoHeader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The Broadcast Wave "bext" chunk: origin, timecode and coding history.
namespace twinlace::bext {

inline constexpr std::size_t FixedBytes = 602;  // everything before CodingHistory

// The first sample's position in samples since midnight; nothing for a chunk
// too short to hold it.
std::optional<std::uint64_t> TimeReference(std::string_view body);

// The left channel's bext for the stereo file: the same origin and timecode,
// loudness marked as not known (it was measured on one channel), and one line
// of coding history for this combine. Nothing for a chunk too short to be bext.
std::optional<std::string> ForStereo(std::string_view leftBody, const TStereoFormat& format);

// A position in samples as "hh:mm:ss.mmm" at `sampleRate` frames per second.
std::string FormatTimecode(std::uint64_t samples, std::uint32_t sampleRate);

}  // namespace twinlace::bext
