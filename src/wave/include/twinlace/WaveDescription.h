#pragma once

#include "WaveInfo.h"

#include <string>

namespace twinlace {

// How a probed file's samples read to a person: "24-bit stereo",
// "32-bit float stereo, RF64", "16-bit mono".
std::string DescribeSamples(const TWaveInfo& info);

}  // namespace twinlace
