// Split-mono pairs as ffmpeg and sox write them, combined by twinlace-cli and
// read back by ffprobe, sox and ffmpeg.
#include "CliFixture.h"
#include "Outside.h"

#include <twinlace/WaveInfo.h>

namespace twinlace {
namespace {

using namespace test;

// One row of the table: how to make an input, and what this program and the outside tools should
// then report about the output.
struct FieldCase {
    const char* name;
    // Must contain both OUT and FREQ, which Make replaces with the quoted path and the frequency.
    const char* make;       // a shell command writing OUT with one second of a tone of FREQ Hz
    // Since the tones last one second, this is also the number of frames expected in the output.
    int rate;               // frames per second
    TContainer inputContainer;
    // Not set by the sample size alone: the two 16-bit rows expect different tags, 0xFFFE for
    // ffmpeg's at 96 kHz and 1 for sox's.
    std::uint16_t outputTag;
    const char* summary;    // the CLI's description of the output
    const char* rawFormat;  // ffmpeg's name for the samples
    std::size_t sampleBytes;
    const char* ffprobe;    // codec and channels of the output
    const char* sox;        // channels, bits and encoding of the output
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it, a
// failure would show the struct's raw bytes.
void PrintTo(const FieldCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class FieldFormats : public CliFixture, public ::testing::WithParamInterface<FieldCase> {
protected:
    // Replaces the first occurrence of each placeholder, wherever it stands: FREQ comes before OUT
    // in the ffmpeg commands and after it in the sox ones. A command lacking one makes
    // std::string::replace throw, because find returns npos. The return type must be void for
    // ASSERT_EQ to compile here.
    void Make(const std::string& name, int frequency) {
        std::string command = GetParam().make;
        command.replace(command.find("OUT"), 3, ShellQuote(dir / name));
        command.replace(command.find("FREQ"), 4, std::to_string(frequency));
        ASSERT_EQ(RunShell(command), 0) << command;
    }
};

TEST_P(FieldFormats, CombineBitExactAndReadBack) {
    const FieldCase& field = GetParam();
    Make("t.L.wav", 440);
    Make("t.R.wav", 1000);
    // Checks the input rather than the program: a tool that wrote another container would leave
    // the row testing something other than what it claims.
    EXPECT_EQ(ReadWaveInfo(dir / "t.L.wav").Container, field.inputContainer);

    const TRun run = Run({Path("t.L.wav"), Path("t.R.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Used for both numbers in the summary, as one second at 48000 Hz is 48000 frames.
    const std::string rate = std::to_string(field.rate);
    EXPECT_EQ(run.out, "Wrote " + Path("t.stereo.wav") + " (" + rate + " frames, " + rate + " Hz, " + field.summary + ")\n");

    const auto output = dir / "t.stereo.wav";
    EXPECT_EQ(ReadWaveInfo(output).wFormatTag, field.outputTag);
    EXPECT_EQ(FfprobeCodecAndChannels(output), field.ffprobe);
    EXPECT_EQ(SoxChannelsBitsEncoding(output), field.sox);
    // The reference never passes through twinlace-cli: ffmpeg decodes both inputs to raw samples,
    // which are then interleaved in steps of sampleBytes. The output is decoded to the same raw
    // format, so any changed bit shows.
    const std::string expected = InterleaveForReference(FfmpegSamples(dir / "t.L.wav", field.rawFormat),
                                                        FfmpegSamples(dir / "t.R.wav", field.rawFormat), field.sampleBytes);
    // Two failed decodes would both be empty and compare equal, so the size is checked first. For
    // 24 bits at 48000 Hz it is 2 * 48000 * 3 = 288000 bytes.
    EXPECT_EQ(expected.size(), 2 * static_cast<std::size_t>(field.rate) * field.sampleBytes);
    EXPECT_TRUE(FfmpegSamples(output, field.rawFormat) == expected) << "samples differ";
}

// `#` turns the bare codec and rate into text, and neighbouring literals join into one string, so
// `extra` must be a literal too. FREQ and OUT are inside the quotes and stay as placeholders for
// Make.
#define FFMPEG(codec, rate, extra) \
    "ffmpeg -v error -f lavfi -i sine=f=FREQ:d=1:r=" #rate " -c:a " #codec " " extra " OUT"
// The rate is fixed, so rows built with this must give 48000. The options stand before OUT because
// sox applies them to the file that follows.
#define SOX(options) "sox -D -V1 -n -r 48000 -c 1 " options " OUT synth 1 sine FREQ"

constexpr auto Riff = TContainer::Riff;

// The lambda at the end turns a row's name into part of the test's name, so names must be unique
// and use only letters, digits or underscores. The small RF64 input expects a summary without the
// ", RF64" that an output past 4 GiB carries.
INSTANTIATE_TEST_SUITE_P(
    Peers, FieldFormats,
    ::testing::Values(
        FieldCase{"Ffmpeg24", FFMPEG(pcm_s24le, 48000, ""), 48000, Riff, 0xFFFE, "24-bit stereo", "s24le", 3,
                  "pcm_s24le 2", "2 24 Signed Integer PCM"},
        FieldCase{"Ffmpeg32", FFMPEG(pcm_s32le, 48000, ""), 48000, Riff, 0xFFFE, "32-bit stereo", "s32le", 4,
                  "pcm_s32le 2", "2 32 Signed Integer PCM"},
        FieldCase{"FfmpegFloat32", FFMPEG(pcm_f32le, 48000, ""), 48000, Riff, 0xFFFE, "32-bit float stereo", "f32le", 4,
                  "pcm_f32le 2", "2 32 Floating Point PCM"},
        FieldCase{"FfmpegFloat64", FFMPEG(pcm_f64le, 48000, ""), 48000, Riff, 0xFFFE, "64-bit float stereo", "f64le", 8,
                  "pcm_f64le 2", "2 64 Floating Point PCM"},
        FieldCase{"Ffmpeg16At96k", FFMPEG(pcm_s16le, 96000, ""), 96000, Riff, 0xFFFE,
                  "16-bit stereo", "s16le", 2, "pcm_s16le 2", "2 16 Signed Integer PCM"},
        FieldCase{"FfmpegRf64", FFMPEG(pcm_s24le, 48000, "-rf64 always"), 48000, TContainer::Rf64, 0xFFFE, "24-bit stereo",
                  "s24le", 3, "pcm_s24le 2", "2 24 Signed Integer PCM"},
        FieldCase{"Sox24", SOX("-b 24"), 48000, Riff, 0xFFFE, "24-bit stereo", "s24le", 3, "pcm_s24le 2",
                  "2 24 Signed Integer PCM"},
        FieldCase{"Sox32", SOX("-b 32"), 48000, Riff, 0xFFFE, "32-bit stereo", "s32le", 4, "pcm_s32le 2",
                  "2 32 Signed Integer PCM"},
        FieldCase{"SoxFloat", SOX("-b 32 -e floating-point"), 48000, Riff, 3, "32-bit float stereo", "f32le", 4,
                  "pcm_f32le 2", "2 32 Floating Point PCM"},
        // Wave64 inputs: the output stays RIFF.
        FieldCase{"FfmpegW64", FFMPEG(pcm_s24le, 48000, "-f w64"), 48000, TContainer::W64, 0xFFFE, "24-bit stereo", "s24le",
                  3, "pcm_s24le 2", "2 24 Signed Integer PCM"},
        FieldCase{"SoxW64", SOX("-t w64 -b 16"), 48000, TContainer::W64, 1, "16-bit stereo", "s16le", 2, "pcm_s16le 2",
                  "2 16 Signed Integer PCM"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace twinlace
