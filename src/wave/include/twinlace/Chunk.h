#pragma once

#include <string>

namespace twinlace {

// A chunk as it is written: a four-character identifier and its body.
struct TChunk {
    std::string id;
    std::string body;

    bool operator==(const TChunk&) const = default;
};

}  // namespace twinlace
