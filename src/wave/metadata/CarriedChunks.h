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
// and regions (ltxt) that run past its last frame too, and each cue point states its frame as uncompressed data does: the
// frame its own fields give, its place in the data.
class TCarriedChunks {
public:
    // `frames` in the new file; `file` how warnings name it ("stereo");
    // `sourceFrameBytes` the bytes of a frame of the files the chunks come
    // from, by which a cue point's block start counts.
    TCarriedChunks(std::int64_t frames, std::string file, std::uint32_t sourceFrameBytes)
        : frames_(frames), file_(std::move(file)), sourceFrameBytes_(sourceFrameBytes) {}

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
    std::uint32_t sourceFrameBytes_;
    struct TCarriedPoint {
        std::uint32_t id;
        std::uint64_t frame;
    };
    std::vector<TCarriedPoint> points_;  // of the cue chunk carried
};

}  // namespace twinlace
