#pragma once

#include "HeldFolder.h"

#include <cstdint>

namespace twinlace {

// A file as one look finds it: which file, its length and when its content
// and its state last changed. A file replaced, copied over or still being
// filled differs in one of them from one look to the next, as `tar` tells
// "file changed as we read it".
struct TFileState {
    TFileIdentity identity;
    std::int64_t bytes = 0;
    std::int64_t modifiedNs = 0;  // content, since the epoch
    std::int64_t changedNs = 0;   // content or state; the content's time where the system keeps no other
    bool operator==(const TFileState&) const = default;
};

}  // namespace twinlace
