#pragma once

#include "OutputHeader.h"
#include "Written.h"

#include <cstddef>
#include <functional>

namespace twinlace {

// Writes bytes into a slot of the header, if the header declared that slot.
using TFillSlot = std::function<void(TSlotName slot, const unsigned char* bytes, std::size_t count)>;

// Something that looks at the samples as they are written (a hash, a
// measurement, a check) and, once they are all done, fills the header's
// slots it knows of and says what it found.
class TSampleObserver {
public:
    virtual ~TSampleObserver() = default;
    // Interleaved whole frames, in the order of the file.
    virtual void Add(const unsigned char* samples, std::size_t bytes) = 0;
    virtual void Finish(const TFillSlot& fill, TWritten& written) = 0;
};

}  // namespace twinlace
