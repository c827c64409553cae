#include "Messages.h"
#include "TempDir.h"
#include "WavBytes.h"
#include "WaveError.h"
#include "WaveInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace twinlace {
namespace {

using namespace test;

TWaveInfo Probe(const std::string& bytes) {
    std::istringstream in(bytes);
    return ReadWaveInfo(in);
}

const std::string Fmt16 = Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16));
const std::string Samples = "\x01\x02\x03\x04\x05\x06\x07\x08";
const std::string Data8 = Chunk("data", Samples);

// The summary of a 16-bit 48 kHz mono file whose data body begins at `position`.
TWaveInfo Mono16(std::int64_t position, std::int64_t size) {
    return {1, 1, 48000, 96000, 2, 16, position, size};
}

struct ProbeCase {
    const char* name;
    std::string bytes;
    TWaveInfo expected;
};

void PrintTo(const ProbeCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class ProbeTable : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTable, GivesTheSummary) {
    EXPECT_EQ(Probe(GetParam().bytes), GetParam().expected);
}

const TWaveInfo Zero{};
const TWaveInfo NoData{1, 1, 48000, 96000, 2, 16, -1, -1};

INSTANTIATE_TEST_SUITE_P(
    Probe, ProbeTable,
    ::testing::Values(
        ProbeCase{"Canonical", RiffWave(Fmt16 + Data8), Mono16(44, 8)},
        ProbeCase{"DataBeforeFmt", RiffWave(Data8 + Fmt16), Mono16(20, 8)},
        ProbeCase{"OtherChunksSteppedOver", RiffWave(Chunk("LIST", "INFOabcd") + Fmt16 + Chunk("fact", std::string(4, '\0')) + Data8),
                  Mono16(72, 8)},
        ProbeCase{"OddChunkWithPadByte", RiffWave(Chunk("JUNK", "abc") + std::string(1, '\0') + Fmt16 + Data8),
                  Mono16(56, 8)},
        ProbeCase{"OddChunkWithoutPadByte", RiffWave(Chunk("JUNK", "abc") + Fmt16 + Data8), Mono16(55, 8)},
        ProbeCase{"RiffSizeDisagreesWithFile", "RIFF" + Le32(7) + "WAVE" + Fmt16 + Data8, Mono16(44, 8)},
        ProbeCase{"ExtensibleFmtReadsFirst16Bytes",
                  RiffWave(Chunk("fmt ", FmtBody(0xFFFE, 1, 48000, 3, 24) + Le16(22) + std::string(22, 'x')) + Data8),
                  TWaveInfo{0xFFFE, 1, 48000, 144000, 3, 24, 68, 8}},
        ProbeCase{"ShortFmtLeavesMissingFieldsZero",
                  RiffWave(Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16).substr(0, 14)) + Data8),
                  TWaveInfo{1, 1, 48000, 96000, 2, 0, 42, 8}},
        ProbeCase{"FileEndsInsideFmtFields", RiffWave(Chunk("fmt ", 16, FmtBody(1, 1, 48000, 2, 16).substr(0, 6))),
                  TWaveInfo{1, 1, 48000, 0, 0, 0, -1, -1}},
        ProbeCase{"FmtSizeAllOnesIsStillFound", RiffWave(Chunk("fmt ", 0xFFFFFFFF, FmtBody(1, 1, 48000, 2, 16))),
                  NoData},
        ProbeCase{"NoDataChunk", RiffWave(Fmt16), NoData},
        ProbeCase{"DataClaimsMoreThanFileHolds", RiffWave(Fmt16 + Chunk("data", 1000, Samples)), Mono16(44, 8)},
        ProbeCase{"StreamingWritersUnknownDataSize", RiffWave(Fmt16 + Chunk("data", 0xFFFFFFFF, Samples)),
                  Mono16(44, 8)},
        ProbeCase{"ChunkRunningPastEndHidesTarget", RiffWave(Fmt16 + Chunk("JUNK", 5000, "ab") + Data8), NoData},
        ProbeCase{"SizeThatWouldStepBackwardsEndsWalk", RiffWave(Fmt16 + Chunk("JUNK", 0xFFFFFFF8, "") + Data8),
                  NoData},
        ProbeCase{"IdentifierInOtherCaseDoesNotMatch", RiffWave(Fmt16 + Chunk("DATA", Samples)), NoData},
        ProbeCase{"IdentifierWithZeroByteDoesNotMatch", RiffWave(Fmt16 + Chunk(std::string("da\0a", 4), Samples)),
                  NoData},
        ProbeCase{"LowerCaseMagics", "riff" + Le32(40) + "wave" + Fmt16 + Data8, Zero},
        ProbeCase{"BigEndianRifx", "RIFX" + Le32(40) + "WAVE" + Fmt16 + Data8, Zero},
        ProbeCase{"Rf64", "RF64" + Le32(40) + "WAVE" + Fmt16 + Data8, Zero},
        ProbeCase{"NoFmtChunk", RiffWave(Data8), Zero},
        ProbeCase{"EndsAtFirstChunk", RiffWave(""), Zero},
        ProbeCase{"ShorterThanRiffHeader", std::string("RIFF\x04\0\0\0WAV", 11), Zero},
        ProbeCase{"Empty", "", Zero}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(FindChunk, GivesBodyOffsetAndStoredSizeOfFirstMatch) {
    const std::string bytes = RiffWave(Fmt16 + Chunk("data", 1000, Samples) + Chunk("data", "zz"));
    std::istringstream in(bytes);
    const auto found = FindChunk(in, static_cast<std::int64_t>(bytes.size()), "data");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->position, 44);
    EXPECT_EQ(found->size, 1000u);
}

TEST(ReadWaveInfoFromFile, RefusesWhatCannotBeOpened) {
    TTempDir dir;
    std::filesystem::create_directory(dir / "folder.L.wav");
    for (const auto& path : {dir / "missing.wav", dir / "folder.L.wav"}) {
        try {
            ReadWaveInfo(path);
            ADD_FAILURE() << "no failure for " << path;
        } catch (const TWaveError& failure) {
            EXPECT_EQ(std::string(failure.what()), "Cannot open file " + path.string());
        }
    }
}

// Offsets beyond 2 GiB stay positive: a sparse file with a 3 GiB chunk in front of the data.
TEST(ReadWaveInfoFromFile, DataBeyondTwoGibibytes) {
    TTempDir dir;
    const auto path = dir / "huge.wav";
    const std::uint32_t junkSize = 0xC0000000;
    {
        std::ofstream out(path, std::ios::binary);
        const std::string head = RiffWave(Fmt16 + Chunk("JUNK", junkSize, ""));
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
        out.seekp(static_cast<std::streamoff>(head.size()) + junkSize);
        out.write(Data8.data(), static_cast<std::streamsize>(Data8.size()));
    }
    EXPECT_EQ(ReadWaveInfo(path), Mono16(36 + 8 + std::int64_t{junkSize} + 8, 8));
}

}  // namespace
}  // namespace twinlace
