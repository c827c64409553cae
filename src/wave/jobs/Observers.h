#pragma once

#include "SampleObserver.h"

#include <memory>
#include <string>
#include <vector>

namespace twinlace {

// What a writer measures of the samples beyond the bytes it writes.
struct TMeasures {
    bool loudness = false;                  // each channel weighed by its speaker; a mono file as mono
    std::vector<std::string> channelNames;  // for the channel check; none: no check
};

// Each channel's loudness weight by the speakers of `format`'s mask; a mono
// file is measured as mono.
std::vector<double> LoudnessWeightsOf(const TOutputFormat& format);

// The observers of one output: its MD5 where the header holds a digest slot,
// its loudness (filling bext's fields where there are some) and the channel
// check as `measures` asks.
std::vector<std::unique_ptr<TSampleObserver>> ObserversFor(const TOutputHeader& header, const TOutputFormat& format,
                                                           const TMeasures& measures);

}  // namespace twinlace
