#pragma once

#include "Chunk.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace twinlace {

// The chunks copied from a channel file (markers, their labels, loops,
// instrument, acid, cart, LIST INFO), checked against their kind's layout
// before a new file carries them, and made true for it: cue points and loops
// outside its frames are left out, labels of cue points it does not carry
// too, and each cue point states its frame as uncompressed data does.
class TCarriedChunks {
public:
    // `frames` in the new file; `file` how warnings name it ("stereo").
    TCarriedChunks(std::int64_t frames, std::string file) : frames_(frames), file_(std::move(file)) {}

    // `chunk` as the new file carries it, or nothing when it is malformed.
    // Warnings name `subject` (the channel it came from). A cue chunk comes
    // before the LIST adtl that labels its points.
    std::optional<TChunk> Carry(const TChunk& chunk, const std::string& subject, std::vector<std::string>& warnings);

private:
    std::optional<std::string> Cue(std::string_view body, const std::string& subject, std::vector<std::string>& warnings);
    std::optional<std::string> Loops(std::string_view body, const std::string& subject, std::vector<std::string>& warnings);
    std::optional<std::string> Labels(std::string_view body, const std::string& subject, std::vector<std::string>& warnings);

    std::int64_t frames_;
    std::string file_;
    std::vector<std::uint32_t> cueIds_;  // the points of the cue chunk carried
};

}  // namespace twinlace
