/*
 * Checks how a wave file's header is summed up by building whole files as byte strings, reading
 * them and comparing the result with a summary written by hand. Small builders make the fmt and
 * data chunks and the expected values, and a table pairs each file with its summary and the text
 * of any damage. The data position in each summary is the sum of the header and chunk sizes before
 * the samples, so a change to a shared chunk moves many expected numbers. Separate tests cover the
 * chunk search, files that cannot be opened, reads that fail midway and offsets beyond 2 GiB.
 */
#include "Messages.h"
#include "ProbeFile.h"
#include "TempDir.h"
#include "WavBytes.h"
#include "WaveError.h"
#include "WaveInfo.h"
#include "WaveMetadata.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace twinlace {
namespace {

using namespace test;

// Goes through the stream overload of ReadWaveInfo, so the table cases need no file on disk.
TWaveInfo Probe(const std::string& bytes) {
    std::istringstream in(bytes);
    return ReadWaveInfo(in);
}

// Takes 24 bytes in a file, an 8-byte header and a 16-byte body. After the 12-byte RIFF header it
// ends at 36, and a data chunk right behind it has its samples at 44.
const std::string Fmt16 = Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16));
// Eight bytes, none of them zero, because the string is built from a C literal and would stop at
// the first zero. It must stay above Data8 and Data32, which are initialised from it in the order
// written here.
const std::string Samples = "\x01\x02\x03\x04\x05\x06\x07\x08";
const std::string Data8 = Chunk("data", Samples);

// Short names for the codings, to keep the table rows readable.
constexpr auto Integer = TSampleCoding::Integer;
constexpr auto Float = TSampleCoding::Float;
constexpr auto Other = TSampleCoding::Other;

// The summary of a 16-bit 48 kHz mono file whose data body begins at `position`.
TWaveInfo Mono16(std::int64_t position, std::int64_t size, TContainer container = TContainer::Riff) {
    // The fields not named here keep their defaults, so a case that expects a channel mask, an
    // ambisonic flag or damage must set it afterwards. The average of 96000 is 48000 frames of 2
    // bytes.
    return {.wFormatTag = 1, .nChannels = 1, .nSamplesPerSec = 48000, .nAvgBytesPerSec = 96000,
            .nBlockAlign = 2, .wBitsPerSample = 16, .DataPosition = position, .DataSize = size,
            .Coding = Integer, .wValidBitsPerSample = 16, .Container = container};
}

// The body is 40 bytes and the chunk 48, so a data chunk that follows directly has its samples at
// 12 + 48 + 8 = 68. A fact chunk of 12 bytes in between moves them to 80.
std::string Extensible(std::uint16_t blockAlign, std::uint16_t bits, std::uint16_t validBits, const std::string& guid) {
    return Chunk("fmt ", ExtensibleFmtBody(1, 48000, blockAlign, bits, validBits, guid));
}

// A tag-3 fmt chunk of 16 bytes, or of 18 with cbSize 0.
std::string FloatFmt(std::uint16_t bits, bool withCbSize) {
    // With one channel a block is a single sample, so 24 bits give 3 bytes and 64 bits give 8.
    const auto blockAlign = static_cast<std::uint16_t>(bits / 8);
    return Chunk("fmt ", FmtBody(3, 1, 48000, blockAlign, bits) + (withCbSize ? Le16(0) : ""));
}

// An extensible or float mono file at 48 kHz: the fmt fields, the coding and the valid bits.
TWaveInfo Coded(std::uint16_t tag, std::uint16_t blockAlign, std::int16_t bits, std::int64_t position,
                TSampleCoding coding, std::uint16_t validBits) {
    // The data size is fixed at 8, so this fits only files whose data body is Samples. Cases whose
    // coding is expected to be Other pass 0 valid bits, even where the fmt chunk stores another
    // number.
    return {.wFormatTag = tag, .nChannels = 1, .nSamplesPerSec = 48000, .nAvgBytesPerSec = 48000u * blockAlign,
            .nBlockAlign = blockAlign, .wBitsPerSample = bits, .DataPosition = position, .DataSize = 8,
            .Coding = coding, .wValidBitsPerSample = validBits, .Container = TContainer::Riff,
            .dwChannelMask = tag == 0xFFFE ? 4u : 0u};  // Extensible() names the centre speaker
}

// One row of the table: a complete file and what reading it must give.
struct ProbeCase {
    const char* name;
    std::string bytes;
    TWaveInfo expected;  // its Damage is `damage`
    // Empty by default, so a row that leaves it out also asserts that no damage is reported.
    std::string damage = {};
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it the
// output would be a dump of the raw bytes of the struct.
void PrintTo(const ProbeCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

// Holds no state; it only ties the parameter type to the test below.
class ProbeTable : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTable, GivesTheSummary) {
    // A copy, since the parameter is const and the damage text still has to be put in.
    TWaveInfo expected = GetParam().expected;
    expected.Damage = GetParam().damage;
    // Compares the whole summary at once, so an unexpected value in a compared field fails the
    // row. The message is evaluated only on failure, which is when the bytes are read a second
    // time.
    EXPECT_EQ(Probe(GetParam().bytes), expected) << "damage: " << Probe(GetParam().bytes).Damage;
}

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& piece, int times) {
    std::string bytes;
    for (int i = 0; i < times; ++i) bytes += piece;
    return bytes;
}

// A Wave64 identifier is a 16-byte GUID whose first four bytes are the familiar name. This cuts
// the other twelve out of a built chunk, so that a case can write a header by hand with a size
// that W64Chunk would not produce.
std::string W64GuidTail() {
    return W64Chunk("    ", "").substr(4, 12);
}

// Expected when the file is not recognised or no fmt chunk is found. A file with a data chunk but
// no fmt gives this too, so the data position is not reported on its own.
const TWaveInfo Zero{};
// Expected when the fmt chunk was read but the walk ended without a data chunk; -1 in both
// position and size marks that.
const TWaveInfo NoData{.wFormatTag = 1, .nChannels = 1, .nSamplesPerSec = 48000, .nAvgBytesPerSec = 96000,
        .nBlockAlign = 2, .wBitsPerSample = 16, .DataPosition = -1, .DataSize = -1,
        .Coding = Integer, .wValidBitsPerSample = 16};
// The stored size is all ones while the body has eight bytes. In a plain RIFF file, where ds64 is
// ignored, the size is then what the file holds after the header.
const std::string Data32 = Chunk("data", 0xFFFFFFFF, Samples);  // the size is in ds64

// Positions add up by container: RIFF has 12 bytes before its chunks, BigWave puts a 36-byte ds64
// in front of them, giving 12 + 36 + 24 + 8 = 80, and Wave64 has 40 bytes and 24-byte chunk
// headers, giving 40 + 40 + 24 = 104. Damage counts the missing bytes: a JUNK chunk claiming 5000
// with 18 bytes left ends 4982 too late. An all-ones data size in plain RIFF is no damage, but a
// claim of 1000 is. A size of 0xFFFFFFF8 taken as signed would be -8 and lead back to the same
// header, so the walk must end there.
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
        ProbeCase{"ShortFmtLeavesMissingFieldsZero",
                  RiffWave(Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16).substr(0, 14)) + Data8),
                  TWaveInfo{.wFormatTag = 1, .nChannels = 1, .nSamplesPerSec = 48000, .nAvgBytesPerSec = 96000,
                          .nBlockAlign = 2, .wBitsPerSample = 0, .DataPosition = 42, .DataSize = 8,
                          .Coding = Integer, .wValidBitsPerSample = 0},
                  "has a fmt chunk of 14 bytes, too short for its fields"},
        ProbeCase{"FileEndsInsideFmtFields", RiffWave(Chunk("fmt ", 16, FmtBody(1, 1, 48000, 2, 16).substr(0, 6))),
                  TWaveInfo{.wFormatTag = 1, .nChannels = 1, .nSamplesPerSec = 48000, .nAvgBytesPerSec = 0,
                          .nBlockAlign = 0, .wBitsPerSample = 0, .DataPosition = -1, .DataSize = -1,
                          .Coding = Integer, .wValidBitsPerSample = 0},
                  "ends 10 bytes before its fmt chunk does"},
        // The extensible form: the coding from the SubFormat, the valid bits from their field.
        ProbeCase{"ExtensiblePcm", RiffWave(Extensible(3, 24, 24, PcmGuid) + Data8),
                  Coded(0xFFFE, 3, 24, 68, Integer, 24)},
        ProbeCase{"ExtensibleFewerValidBits", RiffWave(Extensible(3, 24, 20, PcmGuid) + Data8),
                  Coded(0xFFFE, 3, 24, 68, Integer, 20)},
        ProbeCase{"ExtensibleZeroValidBitsMeansAll", RiffWave(Extensible(4, 32, 0, PcmGuid) + Data8),
                  Coded(0xFFFE, 4, 32, 68, Integer, 32)},
        ProbeCase{"ExtensibleFloat", RiffWave(Extensible(4, 32, 32, FloatGuid) + Chunk("fact", Le32(2)) + Data8),
                  Coded(0xFFFE, 4, 32, 80, Float, 32)},
        ProbeCase{"ExtensibleValidBitsAboveContainerIsOther", RiffWave(Extensible(2, 16, 17, PcmGuid) + Data8),
                  Coded(0xFFFE, 2, 16, 68, Other, 0)},
        ProbeCase{"ExtensibleUnknownSubFormatIsOther",
                  RiffWave(Extensible(3, 24, 24, "\x02" + PcmGuid.substr(1)) + Data8), Coded(0xFFFE, 3, 24, 68, Other, 0)},
        // Ambisonic B-format names its components by the subtype; the samples are PCM or float.
        ProbeCase{"AmbisonicBFormatPcm", RiffWave(Extensible(3, 24, 24, AmbisonicPcmGuid) + Data8),
                  [] {
                      // Coded leaves the ambisonic flag at its default, so it is set here;
                      // everything else equals the plain PCM case.
                      auto bFormat = Coded(0xFFFE, 3, 24, 68, Integer, 24);
                      bFormat.Ambisonic = true;
                      return bFormat;
                  }()},
        ProbeCase{"AmbisonicBFormatFloat",
                  RiffWave(Extensible(4, 32, 32, "\x03" + AmbisonicPcmGuid.substr(1)) + Chunk("fact", Le32(2)) + Data8),
                  [] {
                      // The file differs from the PCM one in the first byte of its GUID, which is
                      // 3 here and selects float. The fact chunk moves the samples from 68 to 80.
                      auto bFormat = Coded(0xFFFE, 4, 32, 80, Float, 32);
                      bFormat.Ambisonic = true;
                      return bFormat;
                  }()},
        ProbeCase{"ExtensibleFloatOf24BitsIsOther", RiffWave(Extensible(3, 24, 24, FloatGuid) + Data8),
                  Coded(0xFFFE, 3, 24, 68, Other, 0)},
        ProbeCase{"ExtensibleCutShortIsOther",
                  RiffWave(Chunk("fmt ", ExtensibleFmtBody(1, 48000, 3, 24, 24, PcmGuid).substr(0, 24)) + Data8),
                  [] {
                      // Only 24 of the 40 bytes are kept, which drops the whole SubFormat GUID, so
                      // the coding cannot be told. The samples begin at 12 + 8 + 24 + 8 = 52.
                      auto cutShort = Coded(0xFFFE, 3, 24, 52, Other, 0);
                      cutShort.dwChannelMask = 0;  // not read from a cut fmt
                      return cutShort;
                  }(),
                  "has a fmt chunk of 24 bytes, too short for its fields"},
        // Tag 3: 32 or 64 bits, with or without cbSize, with or without fact.
        ProbeCase{"Float32Fmt18", RiffWave(FloatFmt(32, true) + Chunk("fact", Le32(2)) + Data8),
                  Coded(3, 4, 32, 58, Float, 32)},
        ProbeCase{"Float64Fmt16NoFact", RiffWave(FloatFmt(64, false) + Data8), Coded(3, 8, 64, 44, Float, 64)},
        ProbeCase{"Float24IsOther", RiffWave(FloatFmt(24, false) + Data8), Coded(3, 3, 24, 44, Other, 0)},
        ProbeCase{"FmtSizeAllOnesIsStillFound", RiffWave(Chunk("fmt ", 0xFFFFFFFF, FmtBody(1, 1, 48000, 2, 16))),
                  NoData,
                  "ends 4294967279 bytes before its fmt chunk does"},
        ProbeCase{"NoDataChunk", RiffWave(Fmt16), NoData},
        ProbeCase{"DataClaimsMoreThanFileHolds", RiffWave(Fmt16 + Chunk("data", 1000, Samples)), Mono16(44, 8),
                  "ends 992 bytes before its data chunk does"},
        ProbeCase{"StreamingWritersUnknownDataSize", RiffWave(Fmt16 + Chunk("data", 0xFFFFFFFF, Samples)),
                  Mono16(44, 8)},
        ProbeCase{"ChunkRunningPastEndHidesTarget", RiffWave(Fmt16 + Chunk("JUNK", 5000, "ab") + Data8), NoData,
                  "ends 4982 bytes before its JUNK chunk does"},
        ProbeCase{"SizeThatWouldStepBackwardsEndsWalk", RiffWave(Fmt16 + Chunk("JUNK", 0xFFFFFFF8, "") + Data8),
                  NoData,
                  "ends 4294967272 bytes before its JUNK chunk does"},
        ProbeCase{"TwoFmtChunks", RiffWave(Fmt16 + Fmt16 + Data8), Mono16(68, 8), "has two fmt chunks"},
        ProbeCase{"TwoDataChunks", RiffWave(Fmt16 + Data8 + Data8), Mono16(44, 8), "has two data chunks"},
        ProbeCase{"IdentifierInOtherCaseDoesNotMatch", RiffWave(Fmt16 + Chunk("DATA", Samples)), NoData},
        ProbeCase{"IdentifierWithZeroByteDoesNotMatch", RiffWave(Fmt16 + Chunk(std::string("da\0a", 4), Samples)),
                  NoData},
        ProbeCase{"LowerCaseMagics", "riff" + Le32(40) + "wave" + Fmt16 + Data8, Zero},
        ProbeCase{"BigEndianRifx", "RIFX" + Le32(40) + "WAVE" + Fmt16 + Data8, Zero},
        // RF64 and BW64: sizes of 0xFFFFFFFF come from ds64, still clamped to the file.
        ProbeCase{"Rf64DataSizeFromDs64", BigWave(Fmt16 + Data32 + "tail", 8), Mono16(80, 8, TContainer::Rf64)},
        ProbeCase{"Bw64DataSizeFromDs64", BigWave(Fmt16 + Data32, 6, "", "BW64"), Mono16(80, 6, TContainer::Bw64)},
        ProbeCase{"Ds64DataSizePastEndIsClamped", BigWave(Fmt16 + Data32, 1ull << 40), Mono16(80, 8, TContainer::Rf64),
                  "ends 1099511627768 bytes before its data chunk does"},
        ProbeCase{"Ds64TableSizesALargeChunk",
                  BigWave(Fmt16 + Chunk("JUNK", 0xFFFFFFFF, "ab") + Data32, 8, "JUNK" + Le64(2)),
                  Mono16(102, 8, TContainer::Rf64)},
        ProbeCase{"Ds64TableLongerThanChunkIsCut",
                  "RF64" + Le32(0xFFFFFFFF) + "WAVE" +
                      Chunk("ds64", Le64(0) + Le64(8) + Le64(0) + Le32(0xFFFFFFFF) + "JUN") +
                      Chunk("JUNK", 0xFFFFFFFF, "ab") + Fmt16 + Data32,
                  Zero},
        ProbeCase{"Rf64WithoutDs64ClampsToFile", "RF64" + Le32(0xFFFFFFFF) + "WAVE" + Fmt16 + Data32,
                  Mono16(44, 8, TContainer::Rf64),
                  "has no ds64 chunk"},
        ProbeCase{"Ds64ShorterThanItsFieldsIsIgnored",
                  "RF64" + Le32(0xFFFFFFFF) + "WAVE" + Chunk("ds64", Le64(0) + Le64(2)) + Fmt16 + Data32,
                  Mono16(68, 8, TContainer::Rf64),
                  "has a ds64 chunk of 16 bytes, too short for its fields"},
        ProbeCase{"RiffIgnoresDs64", RiffWave(Chunk("ds64", Le64(0) + Le64(2) + Le64(0) + Le32(0)) + Fmt16 + Data32),
                  Mono16(80, 8)},
        ProbeCase{"NoFmtChunk", RiffWave(Data8), Zero},
        ProbeCase{"EndsAtFirstChunk", RiffWave(""), Zero},
        ProbeCase{"ShorterThanRiffHeader", std::string("RIFF\x04\0\0\0WAV", 11), Zero},
        ProbeCase{"Empty", "", Zero},
        // Wave64: GUIDs for identifiers, 64-bit sizes that count the header, 8-byte alignment.
        ProbeCase{"W64", W64Wave(W64Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16)) + W64Chunk("data", Samples)),
                  Mono16(104, 8, TContainer::W64)},
        ProbeCase{"W64FloatPaddedToEightBytes",
                  W64Wave(W64Chunk("fmt ", FmtBody(3, 1, 48000, 4, 32) + Le16(0)) + W64Chunk("JUNK", "abc") +
                          W64Chunk("data", Samples)),
                  TWaveInfo{.wFormatTag = 3, .nChannels = 1, .nSamplesPerSec = 48000, .nAvgBytesPerSec = 192000,
                          .nBlockAlign = 4, .wBitsPerSample = 32, .DataPosition = 144, .DataSize = 8,
                          .Coding = Float, .wValidBitsPerSample = 32, .Container = TContainer::W64}},
        ProbeCase{"W64DataPastEndIsClamped",
                  W64Wave(W64Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16)) + "data" + W64GuidTail() + Le64(1000) + Samples),
                  Mono16(104, 8, TContainer::W64),
                  "ends 968 bytes before its data chunk does"},
        ProbeCase{"W64SizeBelowItsHeaderEndsWalk",
                  W64Wave(W64Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16)) + "JUNK" + W64GuidTail() + Le64(8) +
                          W64Chunk("data", Samples)),
                  TWaveInfo{.wFormatTag = 1, .nChannels = 1, .nSamplesPerSec = 48000, .nAvgBytesPerSec = 96000,
                          .nBlockAlign = 2, .wBitsPerSample = 16, .DataPosition = -1, .DataSize = -1,
                          .Coding = Integer, .wValidBitsPerSample = 16, .Container = TContainer::W64}},
        // A walk read through a buffer: headers and pad bytes fall across its blocks.
        ProbeCase{"ManyChunksAcrossReadBlocks", RiffWave(Repeat(Chunk("JUNK", "abc") + std::string(1, '\0'), 20000) + Fmt16 + Data8),
                  Mono16(12 + 12 * 20000 + 24 + 8, 8)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// FindChunk returns the size as stored, 1000, although only a few bytes follow; ReadWaveInfo is
// what clamps it to the file. The second data chunk must not replace the first.
TEST(FindChunk, GivesBodyOffsetAndStoredSizeOfFirstMatch) {
    const std::string bytes = RiffWave(Fmt16 + Chunk("data", 1000, Samples) + Chunk("data", "zz"));
    std::istringstream in(bytes);
    const auto found = FindChunk(in, static_cast<std::int64_t>(bytes.size()), "data");
    // Stops the test here if nothing was found, because the next lines dereference the result.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->position, 44);
    EXPECT_EQ(found->size, 1000u);
}

// Each refusal says why, as the system gives it.
TEST(ReadWaveInfoFromFile, RefusesWhatCannotBeOpened) {
    TTempDir dir;
    // A directory with a wave file's name: its extension must not hide that it cannot be read as a
    // file.
    std::filesystem::create_directory(dir / "folder.L.wav");
    // The reasons are copied into strings at once, since a later strerror call may overwrite the
    // text of an earlier one.
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {dir / "missing.wav", std::strerror(ENOENT)}, {dir / "folder.L.wav", std::strerror(EISDIR)}};
    for (const auto& [path, reason] : cases) {
        try {
            // Must throw; reaching the next line means that the path was accepted. An exception of
            // an unrelated type is not caught and fails the test as well.
            ReadWaveInfo(path);
            ADD_FAILURE() << "no failure for " << path;
        } catch (const TWaveError& failure) {
            EXPECT_EQ(std::string(failure.what()), "Cannot open file " + messages::ShownPath(path) + ": " + reason);
        }
    }
}

// A stream whose system reads fail with EIO once `readsBeforeFailing` have gone through.
class TFailingBuffer : public std::stringbuf {
public:
    // Zero makes the very first read fail.
    TFailingBuffer(const std::string& bytes, int readsBeforeFailing)
        : std::stringbuf(bytes, std::ios::in), readsLeft_(readsBeforeFailing) {}

protected:
    // Bulk reads such as istream::read arrive here. Seeks and single-character reads do not pass
    // through this function and are not counted.
    std::streamsize xsgetn(char* into, std::streamsize count) override {
        // With a count of 2, two reads pass and the third fails. The count goes on falling below
        // zero, so later reads fail too, like a device that stays broken.
        if (readsLeft_-- <= 0) {
            // Set right before the throw, because the stream normally swallows the exception and
            // only sets badbit. The reason that the test expects can then be found only in errno.
            errno = EIO;
            throw std::ios_base::failure("read");
        }
        return std::stringbuf::xsgetn(into, count);
    }

private:
    // Reads that may still pass; zero or less means that the next one fails.
    int readsLeft_;
};

// Whichever read fails, the probe says so and never passes the file off as malformed.
TEST(ReadWaveInfoFromStream, ReadFailuresAreNeverFormatProblems) {
    // The LIST chunk takes 16 bytes, which puts the samples at 12 + 16 + 24 + 8 = 60.
    const std::string bytes = RiffWave(Chunk("LIST", "INFOabcd") + Fmt16 + Data8);
    int failures = 0;
    // Each round lets one more read through, so the failure moves step by step over every bulk
    // read of the probe. The first round that completes ends the loop, and 100 is only an upper
    // bound.
    for (int reads = 0; reads < 100; ++reads) {
        TFailingBuffer buffer(bytes, reads);
        std::istream in(&buffer);
        try {
            // A failure that was swallowed would come back as a different summary and be caught by
            // this comparison.
            EXPECT_EQ(ReadWaveInfo(in), Mono16(60, 8));
            break;
        } catch (const TReadError& failure) {
            EXPECT_STREQ(failure.what(), std::strerror(EIO));
            ++failures;
        }
    }
    // The length, the buffered walk, the fmt body and the LIST type each read.
    EXPECT_GE(failures, 4);
}

#ifndef _WIN32  // /proc exists on Linux only
// A real file that the system cannot read: /proc/self/mem fails at offset 0.
TEST(ReadWaveInfoFromFile, ReadFailuresNameTheFile) {
    // The unary plus turns each lambda into a plain function pointer; two lambdas have different
    // types and could not share one list.
    for (const auto& probe : {+[](const std::filesystem::path& path) { ReadWaveInfo(path); },
                              +[](const std::filesystem::path& path) { ReadWaveMetadata(path); }}) {
        try {
            // Opening succeeds and the first read fails, so this reaches the read error and not
            // the refusal to open.
            probe("/proc/self/mem");
            ADD_FAILURE() << "no failure";
        } catch (const TWaveError& failure) {
            // Only the start is compared, which leaves the system's reason open but requires the
            // path in the message.
            EXPECT_TRUE(std::string(failure.what()).starts_with("Cannot read file /proc/self/mem: ")) << failure.what();
        }
    }
}
#endif

// Offsets beyond 2 GiB stay positive: a sparse file with a 3 GiB chunk in front of the data.
TEST(ReadWaveInfoFromFile, DataBeyondTwoGibibytes) {
    TTempDir dir;
    const auto path = dir / "huge.wav";
    // 3221225472 fits in the unsigned 32-bit size field but is above 2147483647, so a signed
    // 32-bit offset would turn negative.
    const std::uint32_t junkSize = 0xC0000000;
    {
        // The inner block closes the stream, so all bytes are written out before the file is read.
        std::ofstream out(path, std::ios::binary);
        // Declares the full JUNK size but writes none of its body; the head is 12 + 24 + 8 = 44
        // bytes.
        const std::string head = RiffWave(Fmt16 + Chunk("JUNK", junkSize, ""));
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
        // Seeking past the end and writing there leaves a gap that reads as zeros, and on file
        // systems with sparse files it takes almost no space.
        out.seekp(static_cast<std::streamoff>(head.size()) + junkSize);
        out.write(Data8.data(), static_cast<std::streamsize>(Data8.size()));
    }
    // The 36 bytes are the RIFF header and Fmt16, then come the JUNK header, its body and the data
    // header: 3221225524 in all. The widening to 64 bits keeps the sum from depending on the size
    // field's type.
    EXPECT_EQ(ReadWaveInfo(path), Mono16(36 + 8 + std::int64_t{junkSize} + 8, 8));
}

}  // namespace
}  // namespace twinlace
