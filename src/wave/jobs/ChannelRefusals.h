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

// The refusals of one set of channel files: a pair's name Left and Right as
// they always have; more channels are named by their files, each against the first.
class TChannelRefusals {
public:
    explicit TChannelRefusals(std::vector<std::filesystem::path> paths) : paths_(std::move(paths)), pair_(paths_.size() == 2) {}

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
        if (pair_) return std::string(pairTexts[index]);
        return ShownPath(paths_[i]) + " has a different " + std::string(names[index]) + " from " + ShownPath(paths_[0]) +
               " - aborting";
    }

private:
    // "Left channel <path>" in a pair, the path alone otherwise.
    std::string Subject(std::size_t i) const {
        const std::string path = ShownPath(paths_[i]);
        return pair_ ? (i == 0 ? "Left channel " : "Right channel ") + path : path;
    }
    std::string Pick(std::size_t i, std::string_view left, std::string_view right, std::string_view what) const {
        if (pair_) return std::string(i == 0 ? left : right);
        return ShownPath(paths_[i]) + " " + std::string(what) + " - aborting";
    }

    std::vector<std::filesystem::path> paths_;
    bool pair_;
};

}  // namespace twinlace::messages
