/*
 * Proves that mono WAV files meant to become one file are either accepted or refused with an exact
 * message, and that an output path naming one of them is refused. Many cases start from a copy of
 * one good channel description, spoil a few fields and compare the optional text returned, where
 * nullopt means accepted. Others build whole files as byte strings, probe them with ReadWaveInfo
 * and pass on what was read, so reading and checking are tried together. The table of pair cases
 * depends on the order of the checks: when several faults are present, the first check to fail
 * decides the message.
 */
#include "ChannelCheck.h"
#include "Messages.h"
#include "TempDir.h"
#include "WavBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace twinlace {
namespace {

using namespace test;

// A 16-bit mono channel whose fields agree with each other: 48000 frames a second of 2 bytes make
// 96000, and 2400 bytes of data make 1200 frames, or 25 ms. The lengths in the expected messages
// are worked out from these numbers, so changing them here changes those texts too.
const TWaveInfo Good{.wFormatTag = 1, .nChannels = 1, .nSamplesPerSec = 48000, .nAvgBytesPerSec = 96000,
                     .nBlockAlign = 2, .wBitsPerSample = 16, .DataPosition = 44, .DataSize = 2400,
                     .Coding = TSampleCoding::Integer, .wValidBitsPerSample = 16};

std::optional<std::string> Check(const TWaveInfo& left, const TWaveInfo& right) {
    return CheckChannelPair("take.L.wav", left, "take.R.wav", right);
}

// Changes the coding and the sample widths together, so the channel agrees with itself at 4 bytes
// for 32 bits. wFormatTag stays as it was, which makes the cases using this rest on Coding and not
// on the tag.
void MakeFloat32(TWaveInfo& channel) {
    channel.Coding = TSampleCoding::Float;
    channel.nBlockAlign = 4;
    channel.wBitsPerSample = 32;
    channel.wValidBitsPerSample = 32;
}

struct CheckCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // just letters, digits and underscores, as GoogleTest demands.
    const char* name;
    std::function<void(TWaveInfo& left, TWaveInfo& right)> spoil;
    std::string message;
};

void PrintTo(const CheckCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class CheckTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTable, FirstFailingTestGivesItsMessage) {
    TWaveInfo left = Good, right = Good;
    GetParam().spoil(left, right);
    EXPECT_EQ(Check(left, right), std::optional<std::string>(GetParam().message));
}

// Each case also breaks every later test, so a check run out of order shows.
INSTANTIATE_TEST_SUITE_P(
    Order, CheckTable,
    ::testing::Values(
        CheckCase{"BothAllZero", [](auto& l, auto& r) { l = r = TWaveInfo{}; }, std::string(messages::LeftNotWav)},
        CheckCase{"LeftNotPcm", [](auto& l, auto& r) { l.Coding = TSampleCoding::Other; r = TWaveInfo{}; },
                  std::string(messages::LeftNotPcm)},
        CheckCase{"RightAllZero", [](auto& l, auto& r) { r = TWaveInfo{}; l.nChannels = 2; },
                  std::string(messages::RightNotWav)},
        CheckCase{"RightNotPcm", [](auto& l, auto& r) { r.Coding = TSampleCoding::Other; l.nChannels = 2; },
                  std::string(messages::RightNotPcm)},
        CheckCase{"LeftStereo", [](auto& l, auto& r) { l.nChannels = 2; r.nChannels = 2; r.nSamplesPerSec = 0; },
                  std::string(messages::LeftNotMono)},
        CheckCase{"RightStereo", [](auto& l, auto& r) { r.nChannels = 2; l.nSamplesPerSec = 0; },
                  std::string(messages::RightNotMono)},
        CheckCase{"LeftRateZero", [](auto& l, auto& r) { l.nSamplesPerSec = r.nSamplesPerSec = 0; },
                  std::string(messages::LeftRateZero)},
        CheckCase{"RightRateZero", [](auto&, auto& r) { r.nSamplesPerSec = 0; MakeFloat32(r); },
                  std::string(messages::RightRateZero)},
        CheckCase{"Rates", [](auto&, auto& r) { r.nSamplesPerSec = 44100; MakeFloat32(r); },
                  std::string(messages::DifferentRates)},
        CheckCase{"IntegerAndFloatOfAnotherWidth", [](auto&, auto& r) { MakeFloat32(r); },
                  std::string(messages::DifferentSampleFormats)},
        CheckCase{"FloatsOfOtherWidths",
                  [](auto& l, auto& r) {
                      MakeFloat32(l);
                      MakeFloat32(r);
                      r.nBlockAlign = 8;
                      r.wBitsPerSample = r.wValidBitsPerSample = 64;
                      // Three bytes cannot hold a 32-bit sample, which alone would give the block
                      // align message. The case expects the sample format message, so the formats
                      // must be compared before either block is measured against its bits.
                      l.nBlockAlign = 3;
                  },
                  std::string(messages::DifferentSampleFormats)},
        CheckCase{"LeftBlockWiderThanItsSamples", [](auto& l, auto& r) { l.nBlockAlign = 4; r.nBlockAlign = 4; },
                  messages::BlockAlignDisagrees("Left channel take.L.wav", 4, 16, 2)},
        CheckCase{"LeftBitsNegative", [](auto& l, auto&) { l.wBitsPerSample = -8; }, std::string(messages::LeftUnsupportedSampleSize)},
        CheckCase{"LeftBlockTooLargeToDouble", [](auto& l, auto& r) { l.nBlockAlign = r.nBlockAlign = 0x8000; },
                  std::string(messages::LeftUnsupportedSampleSize)},
        CheckCase{"RightBitsZero", [](auto& l, auto& r) { r.wBitsPerSample = 0; l.DataPosition = -1; },
                  std::string(messages::RightUnsupportedSampleSize)},
        CheckCase{"RightBitsAboveItsBlock", [](auto&, auto& r) { r.wBitsPerSample = 17; r.DataSize = 2; },
                  messages::BlockAlignDisagrees("Right channel take.R.wav", 2, 17, 3)},
        CheckCase{"BlockAlign",
                  [](auto& l, auto& r) { r.nBlockAlign = 3; r.wBitsPerSample = 24; l.DataPosition = l.DataSize = -1; },
                  std::string(messages::DifferentBlockAlign)},
        CheckCase{"LeftDataUnreachable", [](auto& l, auto& r) { l.DataPosition = l.DataSize = -1; r.DataPosition = -1; },
                  std::string(messages::LeftNoDataChunk)},
        CheckCase{"RightHasNoData", [](auto&, auto& r) { r.DataPosition = r.DataSize = -1; },
                  std::string(messages::RightNoDataChunk)},
        CheckCase{"DataSizes", [](auto&, auto& r) { r.DataSize = 802; }, std::string(messages::DifferentDataSizes)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Reads a file's description from bytes in memory, where the end of the string is the end of the
// file. What it returns is all the check gets, so a text such as 888 bytes missing has to be
// worked out from facts kept in the TWaveInfo.
TWaveInfo Probe(const std::string& bytes) {
    std::istringstream in(bytes);
    return ReadWaveInfo(in);
}

// Files as they are met, probed and checked: the message names what is wrong with them.
TEST(CheckChannelPair, RefusalsNameTheRealCause) {
    const std::string fmt16 = Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16)), data = Chunk("data", "L0L1");
    const std::string good = RiffWave(fmt16 + data);
    // Each pair is the left file and then the right one. Most set a damaged file beside a good
    // one, so the message must also name the correct side. Chunk with a number states that size
    // whatever bytes follow: JUNK claims 900, but only the 12 bytes of the data chunk come after
    // it, so 888 are missing. In ds64Short the stated 2 of 12 data bytes leave 10 that belong to
    // no chunk. cutDataHeader keeps the 12-byte RIFF header, the 24-byte format chunk and 6 of the
    // next header's 8 bytes.
    const std::pair<std::string, std::string> empty{good, ""}, text{good, "just some text, no audio\n"},
        w64{good, W64Wave(W64Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16)) + W64Chunk("data", "R0R1"))},
        rightWithoutData{good, RiffWave(fmt16)}, leftDataUnreachable{RiffWave(fmt16 + Chunk("JUNK", 900, "") + data), good},
        floatAgainstInteger{good, RiffWave(Chunk("fmt ", FmtBody(3, 1, 48000, 4, 32)) + Chunk("data", "R0R1R2R3"))},
        rateZero{RiffWave(Chunk("fmt ", FmtBody(1, 1, 0, 2, 16)) + data), good},
        wideBlocks{RiffWave(Chunk("fmt ", FmtBody(1, 1, 48000, 4, 16)) + data), good},
        rf64WithoutDs64{good, "RF64" + Le32(0xFFFFFFFF) + "WAVE" + fmt16 + Chunk("data", 0xFFFFFFFF, "R0R1")},
        shortDs64{good, "RF64" + Le32(0xFFFFFFFF) + "WAVE" + Chunk("ds64", Le64(0) + Le64(4)) + fmt16 + Chunk("data", 0xFFFFFFFF, "R0R1")},
        ds64PastEnd{good, BigWave(fmt16 + Chunk("data", 0xFFFFFFFF, "R0R1"), 1004)},
        ds64Short{good, BigWave(fmt16 + Chunk("data", 0xFFFFFFFF, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12)), 2)},
        truncated{RiffWave(fmt16 + Chunk("data", 1004, "L0L1")), good},
        partialFrame{good, RiffWave(fmt16 + Chunk("data", "R0R1R"))},
        noSamples{RiffWave(fmt16 + Chunk("data", "")), good},
        bothPartial{RiffWave(fmt16 + Chunk("data", "L0L1L")), RiffWave(fmt16 + Chunk("data", "R0R1R"))},
        bothEmpty{RiffWave(fmt16 + Chunk("data", "")), RiffWave(fmt16 + Chunk("data", ""))},
        cutDataHeader{good, RiffWave(fmt16 + Chunk("data", "R0R1")).substr(0, 12 + 24 + 6)},
        // Formats no reader opens: integers wider than 32 bits, a rate whose bytes a second overflow.
        wide33{RiffWave(Chunk("fmt ", FmtBody(1, 1, 48000, 5, 33)) + Chunk("data", "L0L0L")), good},
        rateOverflow{RiffWave(Chunk("fmt ", FmtBody(1, 1, 4294967295u, 2, 16)) + data), good},
        cutFmt{good, RiffWave(Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16).substr(0, 10)) + Chunk("data", "R0R1"))},
        twoData{good, RiffWave(fmt16 + Chunk("data", "R0R1") + Chunk("data", "R2R3"))};
    const std::string right = "Right channel take.R.wav ", left = "Left channel take.L.wav ";
    // The expected result stands beside its files, nullopt for a pair that passes: the W64 file
    // holds the same two frames as the RIFF file, so a different container is no reason to refuse.
    // For bothPartial and bothEmpty the left file is the one named.
    const std::pair<std::pair<std::string, std::string>, std::optional<std::string>> cases[] = {
        {empty, std::string(messages::RightNotWav)},
        {text, std::string(messages::RightNotWav)},
        {w64, std::nullopt},
        {rightWithoutData, std::string(messages::RightNoDataChunk)},
        {leftDataUnreachable, "Left channel take.L.wav ends 888 bytes before its JUNK chunk does - aborting"},
        {floatAgainstInteger, std::string(messages::DifferentSampleFormats)},
        {rateZero, std::string(messages::LeftRateZero)},
        {wideBlocks, messages::BlockAlignDisagrees("Left channel take.L.wav", 4, 16, 2)},
        {rf64WithoutDs64, right + "has no ds64 chunk - aborting"},
        {shortDs64, right + "has a ds64 chunk of 16 bytes, too short for its fields - aborting"},
        {ds64PastEnd, right + "ends 1000 bytes before its data chunk does - aborting"},
        {ds64Short, right + "has 10 bytes after its data chunk that make no chunk (is its ds64 data size right?) - aborting"},
        {truncated, left + "ends 1000 bytes before its data chunk does - aborting"},
        {partialFrame, right + "holds 1 byte past its last whole frame - aborting"},
        {noSamples, left + "holds no samples - aborting"},
        // Damage both files share is refused as well.
        {bothPartial, left + "holds 1 byte past its last whole frame - aborting"},
        {bothEmpty, left + "holds no samples - aborting"},
        {cutDataHeader, right + "ends 6 bytes into the header of a chunk - aborting"},
        {wide33, std::string(messages::LeftUnsupportedSampleSize)},
        {rateOverflow, left + "has a sample rate of 4294967295 Hz, too high for a WAV file to state - aborting"},
        {cutFmt, right + "has a fmt chunk of 10 bytes, too short for its fields - aborting"},
        {twoData, right + "has two data chunks - aborting"},
    };
    for (const auto& [files, message] : cases)
        EXPECT_EQ(Check(Probe(files.first), Probe(files.second)), message) << message.value_or("passes");
}

// More than two channels are named by their files, each against the first.
TEST(CheckChannels, MoreThanTwoAreNamedByTheirFiles) {
    // Puts the channel under test third behind two good ones, so that a refusal has to come from
    // it and is compared with mix.L.wav, the first.
    const auto check = [](const TWaveInfo& centre) {
        return CheckChannels({{"mix.L.wav", Good}, {"mix.R.wav", Good}, {"mix.C.wav", centre}});
    };
    EXPECT_EQ(check(Good), std::nullopt);
    TWaveInfo stereo = Good, rate = Good, shorter = Good, wide = Good;
    stereo.nChannels = 2;
    rate.nSamplesPerSec = 44100;
    // 400 bytes of 2-byte frames are 200 frames, and 200 / 48000 s is 4.17 ms, shown as 0:00.004.
    shorter.DataSize = 400;
    wide.nBlockAlign = 4;
    EXPECT_EQ(check(TWaveInfo{}), "mix.C.wav is not a WAV file - aborting");
    EXPECT_EQ(check(stereo), "mix.C.wav is not mono - aborting");
    EXPECT_EQ(check(rate), "mix.C.wav is 44100 Hz, mix.L.wav 48000 Hz - aborting");
    EXPECT_EQ(check(shorter), "mix.C.wav is 200 frames (0:00.004) long, mix.L.wav 1200 frames (0:00.025) - aborting");
    EXPECT_EQ(check(wide), "mix.C.wav has nBlockAlign 4, but its 16-bit samples take 2 bytes - aborting");
}

// Where a caller asks, a pair's differences name both files and both values;
// the pair window's words stay as they are.
TEST(CheckChannels, DifferencesNameBothFilesAndTheirValues) {
    TWaveInfo rate = Good, floats = Good, wide = Good, longer = Good;
    rate.nSamplesPerSec = 44100;
    MakeFloat32(floats);
    // All the widths move to 24 bits and the data grows to 3600 bytes, which is again 1200 frames.
    // With equal lengths, only the sample size is left to differ.
    wide.nBlockAlign = 3;
    wide.wBitsPerSample = 24;
    wide.wValidBitsPerSample = 24;
    wide.DataSize = 3600;
    // That is 3723.5 s at 48000 frames a second, so 178728000 frames in 357456000 bytes, a product
    // that still fits a 32-bit int.
    longer.DataSize = 2 * 48000 * 3723 + 2 * 24000;  // an hour, 2 minutes, 3.5 seconds
    // pairWords is the fixed text given by default. differs is the detailed text from after the
    // right file's name, with {L} where the left name goes, since that name is a path in one call
    // and a bare file name in another.
    const struct {
        TWaveInfo right;
        std::string_view pairWords;
        std::string differs;
    } cases[] = {
        {rate, messages::DifferentRates, "is 44100 Hz, Left channel {L} 48000 Hz"},
        {floats, messages::DifferentSampleFormats, "holds 32-bit float samples, Left channel {L} 16-bit integer"},
        {wide, messages::DifferentBlockAlign, "has 24-bit samples (3 bytes each), Left channel {L} 16-bit (2 bytes)"},
        {longer, messages::DifferentDataSizes, "is 178728000 frames (1:02:03.500) long, Left channel {L} 1200 frames (0:00.025)"},
    };
    for (const auto& [right, pairWords, differs] : cases) {
        const std::vector<TProbedChannel> pair{{"/day/a.L.wav", Good}, {"/day/b.R.wav", right}};
        const auto named = [&](const std::string& left, const std::string& rightName) {
            std::string text = "Right channel " + rightName + " " + differs + " - aborting";
            return text.replace(text.find("{L}"), 3, left);
        };
        EXPECT_EQ(CheckChannels(pair), std::string(pairWords));
        EXPECT_EQ(CheckChannels(pair, TRefusalNames::Paths), named("/day/a.L.wav", "/day/b.R.wav"));
        EXPECT_EQ(CheckChannels(pair, TRefusalNames::FileNames), named("a.L.wav", "b.R.wav"));
    }
}

TEST(CheckChannelPair, PassesGoodPairsOfAnySize) {
    EXPECT_EQ(Check(Good, Good), std::nullopt);
    TWaveInfo odd = Good;  // a sample size that is no whole number of bytes
    // 20 bits round up to 3 bytes, so a block of 3 is right, and 300 bytes make 100 frames.
    odd.nBlockAlign = 3;
    odd.wBitsPerSample = 20;
    odd.DataSize = 300;
    EXPECT_EQ(Check(odd, odd), std::nullopt);
    TWaveInfo huge = Good;  // past 4 GiB the output becomes RF64
    // 6442450944 bytes, or 6 GiB, and even, so it is still whole 2-byte frames. The size must stay
    // in 64 bits all the way through the check.
    huge.DataSize = 0x180000000LL;
    EXPECT_EQ(Check(huge, huge), std::nullopt);
    TWaveInfo valid24In32 = Good;  // 24 valid bits in a 4-byte container
    valid24In32.wFormatTag = 0xFFFE;
    // The block has to agree with the 32 bits of the container, not with the 24 that are valid,
    // which would need only 3 bytes.
    valid24In32.nBlockAlign = 4;
    valid24In32.wBitsPerSample = 32;
    valid24In32.wValidBitsPerSample = 24;
    EXPECT_EQ(Check(valid24In32, valid24In32), std::nullopt);
}

// Only the coding counts for the first two tests: extensible and float files pass them.
TEST(CheckChannelPair, AcceptsEveryCodingItCanCopy) {
    TWaveInfo extensible24 = Good, plain20 = Good, float32 = Good, float32Extensible = Good;
    extensible24.wFormatTag = 0xFFFE;
    extensible24.nBlockAlign = 3;
    extensible24.wBitsPerSample = 24;
    extensible24.wValidBitsPerSample = 24;
    // 20 and 24 bits both take 3 bytes a frame, so the two integer channels agree in block size
    // and, with 2400 bytes each, in their 800 frames.
    plain20.nBlockAlign = 3;
    plain20.wBitsPerSample = 20;
    plain20.wValidBitsPerSample = 20;
    float32.wFormatTag = 3;
    float32.Coding = TSampleCoding::Float;
    float32.nBlockAlign = 4;
    float32.wBitsPerSample = 32;
    float32.wValidBitsPerSample = 32;
    // The copy must come after float32 is filled in, as until here this was still an integer
    // channel. The two then differ only in their format tag.
    float32Extensible = float32;
    float32Extensible.wFormatTag = 0xFFFE;
    EXPECT_EQ(Check(extensible24, plain20), std::nullopt);  // integer widths may differ
    EXPECT_EQ(Check(float32, float32Extensible), std::nullopt);
    TWaveInfo other = extensible24;
    other.Coding = TSampleCoding::Other;
    EXPECT_EQ(Check(extensible24, other), std::optional<std::string>(messages::RightNotPcm));
}

#ifndef _WIN32  // symbolic and hard links
// The output must not be one of its own sources under another spelling or link, since writing it
// would destroy a channel being read. Comparing the path texts as given would miss the last three
// refused cases; the files behind the paths have to be compared.
TEST(CheckOutputPath, RefusesEveryNameOfAChannelFile) {
    TTempDir dir;
    WriteBytes(dir / "song.L.wav", "left");
    WriteBytes(dir / "song.R.wav", "right");
    std::filesystem::create_symlink(dir / "song.L.wav", dir / "link.wav");
    std::filesystem::create_hard_link(dir / "song.R.wav", dir / "hard.wav");
    const auto left = dir / "song.L.wav", right = dir / "song.R.wav";
    const std::vector<TProbedChannel> channels{{left, {}}, {right, {}}};
    const std::optional<std::string> refused(messages::OutputIsChannel);

    EXPECT_EQ(CheckOutputPath(left, channels), refused);
    EXPECT_EQ(CheckOutputPath(dir.Path() / "." / "song.R.wav", channels), refused);
    EXPECT_EQ(CheckOutputPath(dir / "link.wav", channels), refused);
    EXPECT_EQ(CheckOutputPath(dir / "hard.wav", channels), refused);
    EXPECT_EQ(CheckOutputPath(dir / "song.stereo.wav", channels), std::nullopt);
    // An older output may exist already: what counts is whether it is a channel, not whether the
    // path is free.
    WriteBytes(dir / "song.stereo.wav", "old");
    EXPECT_EQ(CheckOutputPath(dir / "song.stereo.wav", channels), std::nullopt);
}
#endif

}  // namespace
}  // namespace twinlace
