/*
 * Checks, byte for byte, the WAV header that MakeOutputHeader builds from an output format. Mono
 * input descriptions are paired by StereoFormatOf, turned into a header, and compared with byte
 * strings assembled field by field. The cases cover plain PCM, extensible and float layouts, the
 * switch from RIFF to RF64, padding, metadata chunks and frame counts beyond 32 bits. A final
 * round trip feeds each header through ReadWaveInfo.
 */
#include "OutputHeader.h"
#include "WavBytes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace twinlace {
namespace {

// The mask 0x3 sets the front left and front right speaker bits; it reappears as Le32(3) in the
// extensible fmt bodies expected below.
TOutputFormat StereoFormatOf(const TWaveInfo& left, const TWaveInfo& right) {
    return OutputFormatOf({left, right}, 0x3);
}

using namespace test;

// Turns the header into a string so that it can be compared with concatenated chunks and cut up
// with substr.
std::string Bytes(const std::vector<unsigned char>& header) {
    return {header.begin(), header.end()};
}

// dataSize sets the length in frames once divided by blockAlign, so it should be a whole multiple:
// 9 bytes at 3 per sample make 3 frames.
TWaveInfo Mono(std::uint16_t tag, TSampleCoding coding, std::uint16_t blockAlign, std::int16_t bits,
               std::uint16_t validBits, std::int64_t dataSize) {
    return {.wFormatTag = tag, .nChannels = 1, .nSamplesPerSec = 48000, .nAvgBytesPerSec = 48000u * blockAlign,
            .nBlockAlign = blockAlign, .wBitsPerSample = bits, .DataPosition = 44, .DataSize = dataSize,
            .Coding = coding, .wValidBitsPerSample = validBits, .Container = TContainer::Riff};
}

// 8 bytes at 2 per sample are 4 frames, so a stereo pair of these carries 4 * 4 = 16 data bytes.
// The float inputs reach the same 16 bytes with 2 frames of 8.
const TWaveInfo Pcm16 = Mono(1, TSampleCoding::Integer, 2, 16, 16, 8);
const TWaveInfo Pcm20 = Mono(1, TSampleCoding::Integer, 3, 20, 20, 9);
const TWaveInfo Extensible24 = Mono(0xFFFE, TSampleCoding::Integer, 3, 24, 24, 9);
const TWaveInfo Float32 = Mono(3, TSampleCoding::Float, 4, 32, 32, 8);
const TWaveInfo ExtensibleFloat32 = Mono(0xFFFE, TSampleCoding::Float, 4, 32, 32, 8);

// The 16-byte fmt body without cbSize: 4 bytes per stereo frame, hence 48000 * 4 = 192000 bytes
// per second.
const std::string PcmFmt16 = Le16(1) + Le16(2) + Le32(48000) + Le32(192000) + Le16(4) + Le16(16);

TEST(StereoHeader, PlainPcmIsTheCanonical44Bytes) {
    EXPECT_EQ(Bytes(MakeOutputHeader(StereoFormatOf(Pcm16, Pcm16))),
              "RIFF" + Le32(36 + 16) + "WAVE" + Chunk("fmt ", PcmFmt16) + "data" + Le32(16));
}

// Extensible in, extensible out: the stereo mask, the wider valid bits, the container size.
TEST(StereoHeader, ExtensibleInputGivesExtensibleStereo) {
    const std::string expectedFmt = Le16(0xFFFE) + Le16(2) + Le32(48000) + Le32(288000) + Le16(6) + Le16(24) +
                                    Le16(22) + Le16(24) + Le32(3) + PcmGuid;
    // The RIFF size adds "WAVE" (4), the fmt chunk (8 + 40), the data chunk's header (8) and 3
    // frames of 6 bytes (18).
    EXPECT_EQ(Bytes(MakeOutputHeader(StereoFormatOf(Pcm20, Extensible24))),
              "RIFF" + Le32(4 + 48 + 8 + 18) + "WAVE" + Chunk("fmt ", expectedFmt) + "data" + Le32(18));

    TWaveInfo valid20 = Extensible24;
    valid20.wValidBitsPerSample = 20;
    const std::string header = Bytes(MakeOutputHeader(StereoFormatOf(valid20, Pcm20)));
    // The fmt body starts at offset 20, and 14 bytes into it come the container bits, cbSize and
    // valid bits. With 20 valid bits on both sides the container still says 24, because samples
    // take 3 bytes.
    EXPECT_EQ(header.substr(20 + 14, 6), Le16(24) + Le16(22) + Le16(20));
}

TEST(StereoHeader, FloatGetsCbSizeAndFact) {
    const std::string fmtFields = Le16(2) + Le32(48000) + Le32(384000) + Le16(8) + Le16(32);
    // The fmt chunk is 8 + 18 = 26 bytes because of cbSize, and fact is 8 + 4 = 12. The fact value
    // counts frames, 2 here, not samples over both channels.
    EXPECT_EQ(Bytes(MakeOutputHeader(StereoFormatOf(Float32, Float32))),
              "RIFF" + Le32(4 + 26 + 12 + 8 + 16) + "WAVE" + Chunk("fmt ", Le16(3) + fmtFields + Le16(0)) +
                  Chunk("fact", Le32(2)) + "data" + Le32(16));
    EXPECT_EQ(Bytes(MakeOutputHeader(StereoFormatOf(Float32, ExtensibleFloat32))),
              "RIFF" + Le32(4 + 48 + 12 + 8 + 16) + "WAVE" +
                  Chunk("fmt ", Le16(0xFFFE) + fmtFields + Le16(22) + Le16(32) + Le32(3) + FloatGuid) +
                  Chunk("fact", Le32(2)) + "data" + Le32(16));
}

// The size at which a file becomes RF64 is lowered here; the real 4 GiB run is
// in the command-line tests.
TEST(StereoHeader, PastTheLargestRiffSizeBecomesRf64) {
    const auto format = StereoFormatOf(Pcm16, Pcm16);
    // The limit is inclusive: a RIFF size of 52 with a limit of 52 stays RIFF, and lowering the
    // limit by one gives RF64.
    EXPECT_EQ(MakeOutputHeader(format, {}, 36 + 16).size(), 44u);
    const std::string header = Bytes(MakeOutputHeader(format, {}, 36 + 15));
    // The ds64 body holds RIFF size, data size, frame count and an empty table's length. The chunk
    // takes 8 + 28 = 36 bytes, which the RIFF size has to include: 36 + 36 + 16 = 88.
    const std::string ds64 = Le64(36 + 36 + 16) + Le64(16) + Le64(4) + Le32(0);
    EXPECT_EQ(header, "RF64" + Le32(0xFFFFFFFF) + "WAVE" + Chunk("ds64", ds64) + Chunk("fmt ", PcmFmt16) + "data" +
                          Le32(0xFFFFFFFF));

    const std::string floatHeader = Bytes(MakeOutputHeader(StereoFormatOf(Float32, Float32), {}, 0));
    EXPECT_EQ(floatHeader.substr(20, 24), Le64(4 + 36 + 26 + 12 + 8 + 16) + Le64(16) + Le64(2));
    // fact sits at 12 + 36 + 26 = 74, and it keeps the true frame count even in RF64 as long as
    // that count fits 32 bits.
    EXPECT_EQ(floatHeader.substr(74, 12), Chunk("fact", Le32(2)));
}

// RIFF pads every chunk: the size counts the byte after an odd data chunk, and
// a file that needs 0xFFFFFFFF or more (that value says "see ds64") is RF64.
TEST(StereoHeader, TheSizeCountsThePadAfterOddData) {
    // One byte per frame makes the data size equal the frame count, so odd sizes and the exact
    // 32-bit boundary can be hit. Only headers are built, so the huge counts need no sample data.
    TOutputFormat mono8;
    mono8.channels = 1;
    mono8.sampleBytes = 1;
    mono8.bitsPerSample = 8;
    mono8.sampleRate = 8000;
    const struct {
        std::int64_t frames;
        std::string riff;
    } cases[] = {
        {3, "RIFF" + Le32(36 + 3 + 1)},
        {4, "RIFF" + Le32(36 + 4)},
        {0xFFFFFFFEll - 36, "RIFF" + Le32(0xFFFFFFFE)},
        {0xFFFFFFFFll - 36, "RF64" + Le32(0xFFFFFFFF)},
    };
    for (const auto& [frames, riff] : cases) {
        mono8.frames = frames;
        const std::string header = Bytes(MakeOutputHeader(mono8));
        EXPECT_EQ(header.substr(0, 8), riff) << frames;
        if (riff.starts_with("RF64")) {
            // The last case has an odd data size, 0xFFFFFFFF - 36, so 36 + data + 1 pad byte
            // reaches 0x100000000, and the ds64 chunk adds 36 more. The data size itself is stored
            // without the pad.
            EXPECT_EQ(header.substr(20, 24), Le64(0x100000000 + 36) + Le64(frames) + Le64(frames)) << "RIFF, data, frames";
        }
    }
}

// Metadata stands behind fmt and fact, before data, each chunk padded to an even size.
TEST(StereoHeader, MetadataChunksGoBeforeTheData) {
    const std::vector<TChunk> metadata{{"bext", "odd"}, {"LIST", "INFOeven"}};
    // The 3-byte "odd" body gets a zero byte after it while its chunk size stays 3; the 8-byte
    // LIST body needs none.
    const std::string chunks = Chunk("bext", "odd") + std::string(1, '\0') + Chunk("LIST", "INFOeven");
    const std::string fmtAndFact = Chunk("fmt ", Le16(3) + Le16(2) + Le32(48000) + Le32(384000) + Le16(8) + Le16(32) +
                                             Le16(0)) + Chunk("fact", Le32(2));
    EXPECT_EQ(Bytes(MakeOutputHeader(StereoFormatOf(Float32, Float32), metadata)),
              "RIFF" + Le32(static_cast<std::uint32_t>(4 + fmtAndFact.size() + chunks.size() + 8 + 16)) + "WAVE" +
                  fmtAndFact + chunks + "data" + Le32(16));
    const std::string rf64 = Bytes(MakeOutputHeader(StereoFormatOf(Pcm16, Pcm16), metadata, 0));
    // Metadata begins after the 12-byte RF64 preamble, the 36-byte ds64 and the 24-byte PCM fmt
    // chunk.
    EXPECT_EQ(rf64.substr(48 + 24), chunks + "data" + Le32(0xFFFFFFFF));
    EXPECT_EQ(rf64.substr(20, 8), Le64(4 + 36 + 24 + chunks.size() + 8 + 16));
}

TEST(StereoHeader, FrameCountsPastFactsRangeSayDs64) {
    TOutputFormat format = StereoFormatOf(Float32, Float32);
    // One frame more than 2^32, so truncation to 32 bits would show up as 1.
    format.frames = 0x100000001LL;
    const std::string header = Bytes(MakeOutputHeader(format));
    EXPECT_EQ(header.substr(0, 4), "RF64");
    // The frame count is the third 64-bit ds64 value, at 20 + 16 = 36; fact then holds 0xFFFFFFFF
    // in its place.
    EXPECT_EQ(header.substr(36, 8), Le64(0x100000001LL));
    EXPECT_EQ(header.substr(74, 12), "fact" + Le32(4) + Le32(0xFFFFFFFF));
}

// Each shape, plain and RF64, reads back as what was meant.
TEST(StereoHeader, ProbesBackAsTheStereoFormat) {
    for (const auto& mono : {Pcm16, Extensible24, Float32, ExtensibleFloat32}) {
        // A limit of 0 forces RF64 on these tiny files, so both containers are read back with the
        // same few bytes.
        for (const std::uint64_t largest : {LargestRiffSize, std::uint64_t{0}}) {
            const auto format = StereoFormatOf(mono, mono);
            const auto header = MakeOutputHeader(format, {}, largest);
            // Filler samples of the declared length follow the header, so the stream matches the
            // sizes it states.
            std::istringstream in(Bytes(header) + std::string(format.DataBytes(), 's'));
            const TWaveInfo info = ReadWaveInfo(in);
            EXPECT_EQ(info.wFormatTag, mono.wFormatTag);
            EXPECT_EQ(info.nChannels, 2);
            EXPECT_EQ(info.nBlockAlign, 2 * mono.nBlockAlign);
            EXPECT_EQ(info.Coding, mono.Coding);
            EXPECT_EQ(info.wValidBitsPerSample, mono.wValidBitsPerSample);
            // The data must start right where the header ends, which also catches a wrong chunk
            // size that would lead the reader astray.
            EXPECT_EQ(info.DataPosition, static_cast<std::int64_t>(header.size()));
            EXPECT_EQ(info.DataSize, static_cast<std::int64_t>(format.DataBytes()));
            EXPECT_EQ(info.Container, largest == 0 ? TContainer::Rf64 : TContainer::Riff);
        }
    }
}

}  // namespace
}  // namespace twinlace
