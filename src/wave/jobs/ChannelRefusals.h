#pragma once

#include "CombineSettings.h"
#include "Messages.h"
#include "WaveInfo.h"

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
// the pair window always has; more channels, and a pair where `names` asks,
// are named by their files ("Left channel <path>" in a pair), each against the first.
class TChannelRefusals {
public:
    explicit TChannelRefusals(std::vector<std::filesystem::path> paths, TRefusalNames names = TRefusalNames::Paths)
        : paths_(std::move(paths)), pair_(paths_.size() == 2), pairTexts_(pair_ && names == TRefusalNames::Sides),
          fileNames_(names == TRefusalNames::FileNames) {}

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
    // What channel `i` differs from the first in: the pair window's own words,
    // or both files with their values ("Right channel b.R.wav is 44100 Hz,
    // Left channel a.L.wav 48000 Hz - aborting").
    std::string Differs(std::size_t i, TDifference what, const TWaveInfo& mine, const TWaveInfo& first) const {
        static constexpr std::string_view pairTexts[] = {DifferentRates, DifferentSampleFormats, DifferentBlockAlign,
                                                         DifferentDataSizes};
        if (pairTexts_) return std::string(pairTexts[static_cast<std::size_t>(what)]);
        const auto [own, other] = ValuesOf(what, mine, first);
        return Subject(i) + " " + own + ", " + Subject(0) + " " + other + " - aborting";
    }

private:
    // "Left channel <path>" in a pair, the path alone otherwise.
    std::string Subject(std::size_t i) const {
        const std::string path = ShownPath(fileNames_ ? paths_[i].filename() : paths_[i]);
        return pair_ ? (i == 0 ? "Left channel " : "Right channel ") + path : path;
    }
    std::string Pick(std::size_t i, std::string_view left, std::string_view right, std::string_view what) const {
        if (pairTexts_) return std::string(i == 0 ? left : right);
        return Subject(i) + " " + std::string(what) + " - aborting";
    }

    // How channel `mine` and the first state `what`: in full, then as short as
    // follows the first ("is 44100 Hz" / "48000 Hz").
    static std::pair<std::string, std::string> ValuesOf(TDifference what, const TWaveInfo& mine, const TWaveInfo& first) {
        switch (what) {
        case TDifference::Rate:
            return {"is " + std::to_string(mine.nSamplesPerSec) + " Hz", std::to_string(first.nSamplesPerSec) + " Hz"};
        case TDifference::SampleFormat: return {"holds " + SampleKind(mine) + " samples", SampleKind(first)};
        case TDifference::BlockAlign:
            return {"has " + std::to_string(mine.wBitsPerSample) + "-bit samples (" + Counted(mine.nBlockAlign, "byte") + " each)",
                    std::to_string(first.wBitsPerSample) + "-bit (" + Counted(first.nBlockAlign, "byte") + ")"};
        case TDifference::DataSize:
            return {"is " + Length(mine) + " long", Length(first)};
        }
        return {};
    }
    // "24-bit integer", "32-bit float"
    static std::string SampleKind(const TWaveInfo& info) {
        const bool isFloat = info.Coding == TSampleCoding::Float;
        const int bits = isFloat && info.wValidBitsPerSample != 0 ? info.wValidBitsPerSample : info.wBitsPerSample;
        return std::to_string(bits) + (isFloat ? "-bit float" : "-bit integer");
    }
    // "480000 frames (0:10.000)"
    static std::string Length(const TWaveInfo& info) {
        const std::int64_t frames = info.nBlockAlign == 0 ? 0 : info.DataSize / info.nBlockAlign;
        return Counted(static_cast<std::uint64_t>(frames), "frame") + " (" + ClockTime(frames, info.nSamplesPerSec) + ")";
    }

    std::vector<std::filesystem::path> paths_;
    bool pair_;
    bool pairTexts_;  // the pair window's own words, which name no file
    bool fileNames_;  // files by their names alone
};

}  // namespace twinlace::messages
