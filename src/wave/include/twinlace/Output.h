#pragma once

#include "Md5.h"
#include "WaveInfo.h"

#include <cstdint>
#include <optional>

namespace twinlace {

// Whether a run's commit may replace a file at an output's name. The caller
// decides: the user's leave (a save dialog's yes, --force), or none.
enum class TReplace { Never, Allowed };
inline TReplace ReplaceIf(bool allowed) {
    return allowed ? TReplace::Allowed : TReplace::Never;
}

// What a run wrote into one file.
struct TWritten {
    std::uint64_t bytes = 0;        // the whole file
    TContainer container = TContainer::Riff;  // RF64 when it outgrew RIFF's sizes
    std::optional<TMd5Digest> md5;  // of its samples, when stored
};

}  // namespace twinlace
