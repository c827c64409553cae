/*
 * Runs real combines on small WAV files in a temporary folder and compares the result with an
 * image worked out by hand or with what sox makes of the same inputs. CombineFiles plans first and
 * runs only an accepted plan; the refusal test calls PlanCombine itself and stops there. The
 * fixture's Combine adds the two-channel case: it writes both images under fixed names, combines
 * them and reads the result back. Loops use those names again, so a later round replaces the
 * output of the one before.
 */
#include "CombineJob.h"
#include "Outside.h"
#include "Sox.h"
#include "TempDir.h"
#include "WavBytes.h"

#include <gtest/gtest.h>

#include <tuple>
#include <variant>
#include <vector>

namespace twinlace {
namespace {

using namespace test;

// Plans and runs a combine that must pass its checks.
void CombineFiles(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
                  const TFramesProgress& progress = nullptr, const TCombineSettings& settings = {}) {
    const auto planned = PlanCombine(inputs, output, settings);
    // An ASSERT leaves just the function it stands in and needs that function to return void, so
    // the check is here and not in Combine, which returns a string. The calling test goes on after
    // a failure.
    ASSERT_TRUE(std::holds_alternative<TCombinePlan>(planned)) << std::get<TRefusal>(planned).message;
    const auto& plan = std::get<TCombinePlan>(planned);
    // Replacing is allowed just when the plan itself found a file at the output, which lets a test
    // combine into the same name again.
    RunCombine(plan, ReplaceIf(plan.outputState == TOutputState::Exists), progress);
}

class CombineJobTest : public ::testing::Test {
protected:
    TTempDir dir;
    // Grows over the calls of Combine in one test, so the whole list can be compared only after a
    // single call.
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;  // frames done, of all

    // Writes the images as files, combines them and gives the output's bytes.
    std::string Combine(const std::string& leftBytes, const std::string& rightBytes) {
        const auto left = dir / "song.L.wav", right = dir / "song.R.wav", output = dir / "song.stereo.wav";
        WriteBytes(left, leftBytes);
        WriteBytes(right, rightBytes);
        CombineFiles({left, right}, output, [this](std::int64_t done, std::int64_t total) { progress.emplace_back(done, total); });
        return ReadBytes(output);
    }
};

// Each channel has 8 bytes, four 16-bit frames. A 44-byte header and 16 bytes of samples make 60,
// so the RIFF size is 60 - 8 = 52; the block align is 2 * 2 = 4 and the byte rate 48000 * 4 =
// 192000. Progress counts frames, with one call before the first and one after the last.
TEST_F(CombineJobTest, SixtyByteExample) {
    const std::string output = Combine(MonoPcm("L0L1L2L3"), MonoPcm("R0R1R2R3"));
    const std::string expected = "RIFF" + Le32(52) + "WAVE" + "fmt " + Le32(16) + Le16(1) + Le16(2) + Le32(48000) +
                                 Le32(192000) + Le16(4) + Le16(16) + "data" + Le32(16) + "L0R0L1R1L2R2L3R3";
    EXPECT_EQ(output, expected);
    EXPECT_EQ(progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 4}, {4, 4}}));
}

// Damage both channel files share is refused as each file's own, and nothing is written.
TEST_F(CombineJobTest, DamageBothFilesShareIsRefused) {
    const std::pair<std::string, std::string> cases[] = {
        {MonoPcm(""), "holds no samples - aborting"},
        {MonoPcm("aabbc"), "holds 1 byte past its last whole frame - aborting"},
    };
    for (const auto& [image, damage] : cases) {
        WriteBytes(dir / "song.L.wav", image);
        WriteBytes(dir / "song.R.wav", image);
        const auto planned = PlanCombine({dir / "song.L.wav", dir / "song.R.wav"}, dir / "song.stereo.wav", {});
        ASSERT_TRUE(std::holds_alternative<TRefusal>(planned)) << damage;
        // The right file has the same damage, yet the left is named: the refusal is about the
        // first damaged input.
        EXPECT_EQ(std::get<TRefusal>(planned).message, "Left channel " + (dir / "song.L.wav").string() + " " + damage);
        EXPECT_FALSE(std::filesystem::exists(dir / "song.stereo.wav"));
    }
}

// One channel is a copy, in blocks of its own size.
TEST_F(CombineJobTest, OneChannelIsCopiedWhole) {
    std::string samples;
    // The cast wraps the values at 65536, and as 7 is odd they repeat only after 65536 samples. A
    // piece copied from the wrong place, up to 131071 bytes away, would therefore show.
    for (int i = 0; i < 300000; ++i) samples += Le16(static_cast<std::uint16_t>(i * 7));
    WriteBytes(dir / "mono.wav", MonoPcm(samples));
    CombineFiles({dir / "mono.wav"}, dir / "copy.wav");
    EXPECT_TRUE(ReadBytes(dir / "copy.wav") == MonoPcm(samples));
}

TEST_F(CombineJobTest, EachChannelReadFromItsOwnDataOffset) {
    const std::string fmt = Chunk("fmt ", FmtBody(1, 1, 8000, 1, 8));
    const std::string pad(1, '\0');
    // The left samples come after two other chunks, the right ones before the format chunk. Three
    // bytes are an odd length, so RIFF's pad byte must follow them to put the next chunk on an
    // even offset.
    const std::string left = RiffWave(Chunk("LIST", std::string(30, 'x')) + fmt + Chunk("data", "abc") + pad);
    const std::string right = RiffWave(Chunk("data", "ABC") + pad + fmt);
    EXPECT_EQ(Combine(left, right).substr(44), "aAbBcC");
}

// The copy unit is the block align, so samples of 12 and 20 bits copy whole.
TEST_F(CombineJobTest, SampleSizesThatAreNotPlainBytes) {
    // Block align, then bits. 12 bits lie in 2 bytes and 20 bits in 3, so a copy unit worked out
    // as bits / 8 would be 1 or 2 and cut samples apart.
    const std::pair<std::uint16_t, std::uint16_t> formats[] = {{1, 8}, {2, 12}, {3, 20}, {4, 32}};
    for (const auto& [blockAlign, bits] : formats) {
        const std::string l = std::string("abcdefghij").substr(0, 2 * blockAlign);
        const std::string r = std::string("ABCDEFGHIJ").substr(0, 2 * blockAlign);
        const auto image = [&](const std::string& samples) {
            return RiffWave(Chunk("fmt ", FmtBody(1, 1, 44100, blockAlign, bits)) + Chunk("data", samples));
        };
        const std::string output = Combine(image(l), image(r));
        // Bytes 32 to 35 of the header are the block align and the bits per sample. The first
        // doubles, the second stays: 3 and 20 become 6 and 20.
        EXPECT_EQ(output.substr(32, 4), Le16(static_cast<std::uint16_t>(2 * blockAlign)) + Le16(bits));
        EXPECT_EQ(output.substr(44), l.substr(0, blockAlign) + r.substr(0, blockAlign) + l.substr(blockAlign) +
                                         r.substr(blockAlign))
            << bits << " bits";
    }
}

// Float samples are copied, never converted: NaN payloads (quiet and signalling),
// negative zero, denormals and values past full scale all arrive as they left.
TEST_F(CombineJobTest, FloatBitPatternsSurvive) {
    const std::string left32 = Le32(0x7FC12345) + Le32(0x80000000) + Le32(0x00000001) + Le32(0x40200000);
    const std::string right32 = Le32(0x7F800001) + Le32(0xFF800000) + Le32(0x807FFFFF) + Le32(0xC1200000);
    const std::string left64 = Le64(0x7FF0000000000001) + Le64(0x8000000000000000);
    const std::string right64 = Le64(0x000FFFFFFFFFFFFF) + Le64(0xFFF8DEADBEEF0000);
    // A float file has format tag 3, an extension size of zero after the format fields and a fact
    // chunk with the frame count, 16 / 4 = 4 for the 32-bit samples.
    const auto floatFile = [](const std::string& samples, std::uint16_t bits) {
        const auto blockAlign = static_cast<std::uint16_t>(bits / 8);
        return RiffWave(Chunk("fmt ", FmtBody(3, 1, 48000, blockAlign, bits) + Le16(0)) +
                        Chunk("fact", Le32(static_cast<std::uint32_t>(samples.size() / blockAlign))) +
                        Chunk("data", samples));
    };
    for (const auto& [l, r, bits] : {std::tuple{left32, right32, 32}, std::tuple{left64, right64, 64}}) {
        const auto sampleBytes = static_cast<std::size_t>(bits / 8);
        std::string expected;
        for (std::size_t at = 0; at < l.size(); at += sampleBytes) expected += l.substr(at, sampleBytes) + r.substr(at, sampleBytes);
        const std::string output = Combine(floatFile(l, static_cast<std::uint16_t>(bits)), floatFile(r, static_cast<std::uint16_t>(bits)));
        EXPECT_EQ(output.substr(output.size() - expected.size()), expected) << bits << " bits";
        // A float output's header is 58 bytes: 12 for RIFF, 26 for fmt with its extension size, 12
        // for fact and 8 before the samples.
        EXPECT_EQ(output.size(), 58 + expected.size());
    }
}

TEST_F(CombineJobTest, SameFileForBothChannelsGivesEqualChannels) {
    const auto mono = dir / "mono.wav", output = dir / "out.wav";
    WriteBytes(mono, MonoPcm("abcd"));
    CombineFiles({mono, mono}, output);
    EXPECT_EQ(ReadBytes(output).substr(44), "ababcdcd");
}

#ifndef _WIN32  // sox runs through a POSIX shell
// sox's -M merge is the reference for the interleaved samples; blocks of the
// copy are cut across several reads for the longer tones.
TEST_F(CombineJobTest, SamplesMatchSoxMerge) {
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        const auto left = dir / "tone.L.wav", right = dir / "tone.R.wav";
        SoxTone(left, bits, 440, 3.0);
        SoxTone(right, bits, 1000, 3.0);
        const auto ours = dir / "ours.wav", reference = dir / "sox.wav";
        CombineFiles({left, right}, ours);
        SoxMerge(left, right, reference);

        const TWaveInfo info = ReadWaveInfo(ours);
        EXPECT_EQ(info.nChannels, 2);
        EXPECT_EQ(info.wBitsPerSample, bits);
        // Two channels of 3 seconds at 48000 Hz: for 24 bits 2 * 3 * 48000 * 3 = 864000 bytes.
        EXPECT_EQ(info.DataSize, 2 * 3 * 48000 * (bits / 8));
        EXPECT_TRUE(DataChunkBytes(ours) == DataChunkBytes(reference));
        EXPECT_EQ(RunShell("sox -V1 " + ShellQuote(ours) + " -n stat 2>/dev/null"), 0) << "sox cannot read our file";
    }
}
#endif

#ifndef _WIN32  // sox and ffprobe run through a POSIX shell
// Six channels in, one 5.1 file out: extensible with the mask asked for, as
// ffprobe reads it, and the samples as sox -M interleaves them.
TEST_F(CombineJobTest, SixChannelsBecomeOneFileWithTheirLayout) {
    std::vector<std::filesystem::path> inputs;
    std::string soxInputs;
    for (int channel = 0; channel < 6; ++channel) {
        inputs.push_back(dir / ("mix." + std::to_string(channel) + ".wav"));
        SoxTone(inputs.back(), 24, 200.0 + 100 * channel, 0.5);
        soxInputs += ' ';
        soxInputs += ShellQuote(inputs.back());
    }
    const auto output = dir / "mix.5.1.wav";
    TCombineSettings settings;
    settings.layout = LayoutNamed("5.1");
    CombineFiles(inputs, output, nullptr, settings);

    EXPECT_EQ(ShellOutput("ffprobe -v error -show_entries stream=codec_name,channels,channel_layout -of default=nw=1 " +
                          ShellQuote(output)),
              "codec_name=pcm_s24le\nchannels=6\nchannel_layout=5.1\n");
    const TWaveInfo info = ReadWaveInfo(output);
    EXPECT_EQ(info.wFormatTag, 0xFFFE);
    EXPECT_EQ(info.nBlockAlign, 18);
    // -D turns off sox's dither, which could change samples. The headers may differ, since only
    // the data chunks are compared.
    ASSERT_EQ(RunShell("sox -D -V1 -M" + soxInputs + " -t wavpcm " + ShellQuote(dir / "sox.wav")), 0);
    EXPECT_TRUE(DataChunkBytes(output) == DataChunkBytes(dir / "sox.wav"));
}
#endif

#ifndef _WIN32  // POSIX permissions and symbolic links
TEST_F(CombineJobTest, ReplacingKeepsPermissionsAndFollowsSymbolicLinks) {
    namespace fs = std::filesystem;
    WriteBytes(dir / "song.L.wav", MonoPcm("ab"));
    WriteBytes(dir / "song.R.wav", MonoPcm("AB"));
    fs::create_directory(dir / "elsewhere");
    WriteBytes(dir / "elsewhere" / "target.wav", "old");
    // Group may read and others may not, a mode a newly made file seldom has, so it shows whether
    // the old permissions were kept.
    fs::permissions(dir / "elsewhere" / "target.wav", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(dir / "elsewhere" / "target.wav", dir / "link.wav");

    CombineFiles({dir / "song.L.wav", dir / "song.R.wav"}, dir / "link.wav");
    // Renaming a finished file onto the link's own name would replace the link; the new bytes must
    // reach its target instead.
    EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));
    EXPECT_EQ(ReadBytes(dir / "elsewhere" / "target.wav").substr(44), "abAB");
    EXPECT_EQ(fs::status(dir / "elsewhere" / "target.wav").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

}  // namespace
}  // namespace twinlace
