#pragma once

#include "OutputHeader.h"
#include "WaveInfo.h"

#include <string>

namespace twinlace {

// How the samples of a file written in `container` read to a person:
// "24-bit stereo", "32-bit float stereo, RF64", "16-bit mono".
std::string DescribeSamples(const TOutputFormat& format, TContainer container);

}  // namespace twinlace
