#include "ChannelCheck.h"
#include "Messages.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace twinlace {
namespace {

using namespace test;

const TWaveInfo Good{1, 1, 48000, 96000, 2, 16, 44, 800, TSampleCoding::Integer, 16};

struct CheckCase {
    const char* name;
    std::function<void(TWaveInfo& left, TWaveInfo& right)> spoil;
    std::string_view message;
};

void PrintTo(const CheckCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class CheckTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTable, FirstFailingTestGivesItsMessage) {
    TWaveInfo left = Good, right = Good;
    GetParam().spoil(left, right);
    EXPECT_EQ(CheckChannelPair(left, right), std::optional<std::string>(GetParam().message));
}

// Each case also breaks every later test, so a check run out of order shows.
INSTANTIATE_TEST_SUITE_P(
    Order, CheckTable,
    ::testing::Values(
        CheckCase{"BothAllZero", [](auto& l, auto& r) { l = r = TWaveInfo{}; }, messages::LeftNotPcm},
        CheckCase{"RightAllZero", [](auto&, auto& r) { r = TWaveInfo{}; }, messages::RightNotPcm},
        CheckCase{"LeftStereo", [](auto& l, auto& r) { l.nChannels = 2; r.nChannels = 2; r.nSamplesPerSec = 1; },
                  messages::LeftNotMono},
        CheckCase{"RightStereo", [](auto&, auto& r) { r.nChannels = 2; r.nSamplesPerSec = 1; }, messages::RightNotMono},
        CheckCase{"Rates", [](auto&, auto& r) { r.nSamplesPerSec = 44100; r.nBlockAlign = 3; }, messages::DifferentRates},
        CheckCase{"BlockAlign", [](auto&, auto& r) { r.nBlockAlign = 3; r.DataSize = 9; }, messages::DifferentBlockAlign},
        CheckCase{"DataSizes", [](auto& l, auto& r) { r.DataSize = 802; l.nBlockAlign = r.nBlockAlign = 0; },
                  messages::DifferentDataSizes},
        CheckCase{"IntegerAndFloat", [](auto& l, auto& r) { r.Coding = TSampleCoding::Float; l.wBitsPerSample = 0; },
                  messages::DifferentSampleFormats},
        CheckCase{"FloatsOfOtherWidths",
                  [](auto& l, auto& r) {
                      l.Coding = r.Coding = TSampleCoding::Float;
                      l.wValidBitsPerSample = 32;
                      r.wValidBitsPerSample = 24;
                      l.wBitsPerSample = 0;
                  },
                  messages::DifferentSampleFormats},
        CheckCase{"LeftBlockAlignZero", [](auto& l, auto& r) { l.nBlockAlign = r.nBlockAlign = 0; r.wBitsPerSample = 0; },
                  messages::LeftUnsupportedSampleSize},
        CheckCase{"LeftBitsAboveBlock", [](auto& l, auto&) { l.wBitsPerSample = 17; }, messages::LeftUnsupportedSampleSize},
        CheckCase{"LeftBitsNegative", [](auto& l, auto&) { l.wBitsPerSample = -8; }, messages::LeftUnsupportedSampleSize},
        CheckCase{"LeftBlockTooLargeToDouble",
                  [](auto& l, auto& r) { l.nBlockAlign = r.nBlockAlign = 0x8000; }, messages::LeftUnsupportedSampleSize},
        CheckCase{"RightBitsZero", [](auto& l, auto& r) { r.wBitsPerSample = 0; l.DataPosition = r.DataPosition = -1; },
                  messages::RightUnsupportedSampleSize},
        CheckCase{"NoDataChunks", [](auto& l, auto& r) { l.DataPosition = r.DataPosition = l.DataSize = r.DataSize = -1; },
                  messages::NoDataChunk}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CheckChannelPair, PassesGoodPairsOfAnySize) {
    EXPECT_EQ(CheckChannelPair(Good, Good), std::nullopt);
    TWaveInfo odd = Good;  // a sample size that is no whole number of bytes, and a leftover byte
    odd.nBlockAlign = 3;
    odd.wBitsPerSample = 20;
    odd.DataSize = 301;
    EXPECT_EQ(CheckChannelPair(odd, odd), std::nullopt);
    TWaveInfo huge = Good;  // past 4 GiB the output becomes RF64
    huge.DataSize = 0x180000000LL;
    EXPECT_EQ(CheckChannelPair(huge, huge), std::nullopt);
}

// Only the coding counts for the first two tests: extensible and float files pass them.
TEST(CheckChannelPair, AcceptsEveryCodingItCanCopy) {
    TWaveInfo extensible24 = Good, plain20 = Good, float32 = Good, float32Extensible = Good;
    extensible24.wFormatTag = 0xFFFE;
    extensible24.nBlockAlign = 3;
    extensible24.wBitsPerSample = 24;
    extensible24.wValidBitsPerSample = 24;
    plain20.nBlockAlign = 3;
    plain20.wBitsPerSample = 20;
    plain20.wValidBitsPerSample = 20;
    float32.wFormatTag = 3;
    float32.Coding = TSampleCoding::Float;
    float32.nBlockAlign = 4;
    float32.wBitsPerSample = 32;
    float32.wValidBitsPerSample = 32;
    float32Extensible = float32;
    float32Extensible.wFormatTag = 0xFFFE;
    EXPECT_EQ(CheckChannelPair(extensible24, plain20), std::nullopt);  // integer widths may differ
    EXPECT_EQ(CheckChannelPair(float32, float32Extensible), std::nullopt);
    TWaveInfo other = extensible24;
    other.Coding = TSampleCoding::Other;
    EXPECT_EQ(CheckChannelPair(extensible24, other), std::optional<std::string>(messages::RightNotPcm));
}

#ifndef _WIN32  // symbolic and hard links
TEST(CheckOutputPath, RefusesEveryNameOfAChannelFile) {
    TTempDir dir;
    WriteBytes(dir / "song.L.wav", "left");
    WriteBytes(dir / "song.R.wav", "right");
    std::filesystem::create_symlink(dir / "song.L.wav", dir / "link.wav");
    std::filesystem::create_hard_link(dir / "song.R.wav", dir / "hard.wav");
    const auto left = dir / "song.L.wav", right = dir / "song.R.wav";
    const std::optional<std::string> refused(messages::OutputIsChannel);

    EXPECT_EQ(CheckOutputPath(left, left, right), refused);
    EXPECT_EQ(CheckOutputPath(dir.Path() / "." / "song.R.wav", left, right), refused);
    EXPECT_EQ(CheckOutputPath(dir / "link.wav", left, right), refused);
    EXPECT_EQ(CheckOutputPath(dir / "hard.wav", left, right), refused);
    EXPECT_EQ(CheckOutputPath(dir / "song.stereo.wav", left, right), std::nullopt);
    WriteBytes(dir / "song.stereo.wav", "old");
    EXPECT_EQ(CheckOutputPath(dir / "song.stereo.wav", left, right), std::nullopt);
}
#endif

}  // namespace
}  // namespace twinlace
