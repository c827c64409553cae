#pragma once

#include "OutputHeader.h"

#include <cstddef>
#include <vector>

namespace twinlace {

// Interleaved frames of `format` as one array of floats per channel, full
// scale 1: integers scaled by their container's size, floats as they are
// (those that are not numbers or infinite as 0).
class TPlanarSamples {
public:
    explicit TPlanarSamples(const TOutputFormat& format);
    // Decodes the whole frames in `bytes`; the arrays hold them until the next call.
    std::size_t Decode(const unsigned char* samples, std::size_t bytes);
    const float* const* Channels() const { return starts_.data(); }

private:
    TOutputFormat format_;
    std::vector<float> samples_;
    std::vector<float*> starts_;
};

}  // namespace twinlace
