#pragma once

#include "Loudness.h"
#include "Md5.h"
#include "Replace.h"
#include "WaveInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace twinlace {

// What a run wrote into one file.
struct TWritten {
    std::uint64_t bytes = 0;        // the whole file
    TContainer container = TContainer::Riff;  // RF64 when it outgrew RIFF's sizes
    std::optional<TMd5Digest> md5;  // of its samples, when stored
    std::optional<TLoudness> loudness;  // when measured
    std::vector<std::string> findings;  // what the channel check found, each naming its file and channel
};

}  // namespace twinlace
