#pragma once

#include "Messages.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace twinlace::messages {

// What two channel files may differ in.
enum class TDifference { Rate, SampleFormat, BlockAlign, DataSize };

// The refusals of one set of channel files: a pair's say Left and Right as
// the pair window always has; more channels, and a pair where `nameFiles`
// asks (the command line), are named by their files ("Left channel <path>"
// in a pair), each against the first.
class TChannelRefusals {
public:
    explicit TChannelRefusals(std::vector<std::filesystem::path> paths, bool nameFiles = false)
        : paths_(std::move(paths)), pair_(paths_.size() == 2), pairTexts_(pair_ && !nameFiles) {}

    std::string NotWav(std::size_t i) const { return Pick(i, LeftNotWav, RightNotWav, "is not a WAV file"); }
    std::string NotPcm(std::size_t i) const { return Pick(i, LeftNotPcm, RightNotPcm, "is not PCM data"); }
    std::string NotMono(std::size_t i) const { return Pick(i, LeftNotMono, RightNotMono, "is not mono"); }
    std::string RateZero(std::size_t i) const { return Pick(i, LeftRateZero, RightRateZero, "has a sample rate of 0"); }
    std::string UnsupportedSampleSize(std::size_t i) const {
        return Pick(i, LeftUnsupportedSampleSize, RightUnsupportedSampleSize, "has an unsupported sample size");
    }
    std::string RateTooHigh(std::size_t i, std::uint32_t rate) const {
        return Subject(i) + " has a sample rate of " + std::to_string(rate) + " Hz, too high for a WAV file to state - aborting";
    }
    std::string NoData(std::size_t i) const { return Pick(i, LeftNoDataChunk, RightNoDataChunk, "has no data chunk"); }
    std::string BlockAlignDisagrees(std::size_t i, unsigned blockAlign, int bits, unsigned expected) const {
        return messages::BlockAlignDisagrees(Subject(i), blockAlign, bits, expected);
    }
    // "Left channel /x/t.L.wav ends 1000 bytes before its data chunk does - aborting"
    std::string Damaged(std::size_t i, std::string_view damage) const {
        return Subject(i) + " " + std::string(damage) + " - aborting";
    }
    std::string Differs(std::size_t i, TDifference what) const {
        static constexpr std::string_view pairTexts[] = {DifferentRates, DifferentSampleFormats, DifferentBlockAlign,
                                                         DifferentDataSizes};
        static constexpr std::string_view names[] = {"sample rate", "sample format", "nBlockAlign", "data chunk size"};
        const auto index = static_cast<std::size_t>(what);
        if (pairTexts_) return std::string(pairTexts[index]);
        return Subject(i) + " has a different " + std::string(names[index]) + " from " + Subject(0) + " - aborting";
    }

private:
    // "Left channel <path>" in a pair, the path alone otherwise.
    std::string Subject(std::size_t i) const {
        const std::string path = ShownPath(paths_[i]);
        return pair_ ? (i == 0 ? "Left channel " : "Right channel ") + path : path;
    }
    std::string Pick(std::size_t i, std::string_view left, std::string_view right, std::string_view what) const {
        if (pairTexts_) return std::string(i == 0 ? left : right);
        return Subject(i) + " " + std::string(what) + " - aborting";
    }

    std::vector<std::filesystem::path> paths_;
    bool pair_;
    bool pairTexts_;  // the pair window's own words, which name no file
};

}  // namespace twinlace::messages
