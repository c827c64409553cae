#pragma once

#include "Chunk.h"
#include "CombineJob.h"
#include "OutputHeader.h"

#include <cstdint>
#include <vector>

namespace twinlace {

// The shape of an output file around its samples: what goes in front of them
// (with the slots that observers fill once they are written) and after them.
// Another container or codec is another form, with refusals of its own in
// the plan that chooses it.
class TOutputForm {
public:
    virtual ~TOutputForm() = default;
    virtual TOutputHeader LayOut(const TOutputFormat& format, const std::vector<TChunk>& metadata) const = 0;
    // What follows the last sample.
    virtual std::vector<unsigned char> Closing(const TOutputFormat& format) const = 0;
    // The whole file's bytes, once laid out.
    std::uint64_t FileBytes(const TOutputHeader& header, const TOutputFormat& format) const {
        return header.bytes.size() + format.DataBytes() + Closing(format).size();
    }
};

const TOutputForm& FormOf(TOutputFormKind kind);

}  // namespace twinlace
