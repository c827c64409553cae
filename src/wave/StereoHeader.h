#pragma once

#include "WaveInfo.h"

#include <array>
#include <cstdint>

namespace twinlace {

inline constexpr std::size_t StereoHeaderBytes = 44;

// The canonical 44-byte header of a stereo PCM file with the left channel's
// format and `dataBytes` bytes of interleaved samples.
std::array<unsigned char, StereoHeaderBytes> MakeStereoHeader(const TWaveInfo& left, std::uint32_t dataBytes);

}  // namespace twinlace
