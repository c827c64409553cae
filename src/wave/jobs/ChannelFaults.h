#pragma once

#include "SampleObserver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace twinlace {

// What the channel check reports as faults, in dBFS and samples (the manual
// gives them too).
inline constexpr double QuietChannelDbfs = -60;  // a channel whose peak never rises above it
inline constexpr std::size_t ClipRunSamples = 3;  // consecutive samples at full scale count as a clip

// The faults of a file's channels, found as its samples go by: a channel
// that is digitally silent, one that never rises above QuietChannelDbfs,
// runs of samples at full scale, samples that are not numbers or infinite
// (float files); and pairs of channels that are the same (dual mono) or one
// the other inverted (to within one step). Each finding names its channel by the name given.
class TChannelFaults : public TSampleObserver {
public:
    TChannelFaults(const TOutputFormat& format, std::vector<std::string> channelNames);
    void Add(const unsigned char* samples, std::size_t bytes) override;
    void Finish(const TFillSlot& fill, TWritten& written) override;
    std::vector<std::string> Findings() const;

    // For a check of a later part of a file, from `frame` on: `before` holds
    // the frames just before it (ClipRunSamples of them), so that a run at
    // full scale that crosses into the part is counted once, where it grows
    // to ClipRunSamples.
    void StartAt(std::int64_t frame, const unsigned char* before, std::size_t bytes);
    // Takes in what the check of the part that follows this one found.
    void Append(const TChannelFaults& later);

private:
    struct TChannel {
        double lowest = 0, highest = 0;  // in the decoded scale
        std::uint64_t clipRuns = 0;
        std::int64_t firstClip = -1;   // frame
        std::size_t run = 0;           // samples at full scale in a row, the last at frame lastFull
        std::int64_t runStart = 0;
        std::int64_t lastFull = -2;
        std::uint64_t notFinite = 0;
    };
    struct TPair {
        std::size_t first, second;
        bool same = true, inverted = true;
    };
    template <typename TDecode>
    void Look(const unsigned char* samples, std::size_t frames, TDecode decode);

    TOutputFormat format_;
    std::vector<std::string> names_;
    double fullScale_ = 1, lowestValue_ = -1, highestValue_ = 1;  // in the decoded scale
    // How far a sample may be from the other's negative and still count as
    // inverted: one step of the valid bits (a tool's rounding of the
    // negation), or about -140 dB in a float file.
    double step_ = 1e-7;
    std::vector<TChannel> channels_;
    std::vector<TPair> pairs_;  // those that may still be alike
    std::vector<std::uint32_t> fullScalePlaces_;  // of the block at hand's samples at full scale
    std::int64_t frames_ = 0;
};

}  // namespace twinlace
