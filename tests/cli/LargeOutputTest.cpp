// One real combine past 4 GiB, from sparse inputs that read quickly.
#include "CliFixture.h"
#include "Outside.h"
#include "WavBytes.h"

#include <twinlace/WaveInfo.h>

#include <fstream>

namespace twinlace {
namespace {

using namespace test;

class LargeOutput : public CliFixture {
protected:
    std::string ReadAt(const std::filesystem::path& path, std::uint64_t offset, std::size_t count) {
        std::ifstream in(path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(offset));
        std::string bytes(count, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(count));
        return bytes;
    }
};

TEST_F(LargeOutput, PastFourGibibytesBecomesRf64WithExactSizes) {
    const std::uint32_t channelBytes = 0x80000004;  // so the stereo data alone passes 4 GiB
    const std::uint64_t frames = channelBytes / 2, dataBytes = 2ull * channelBytes;
    ASSERT_TRUE(HasRoomFor(dir.Path(), 2 * dataBytes + (64u << 20)));  // the output, and its channels split again
    MakeSparseMono("big.L.wav", channelBytes, "l0l1", "l8l9");
    MakeSparseMono("big.R.wav", channelBytes, "r0r1", "r8r9");

    const TRun run = Run({Path("big.L.wav"), Path("big.R.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Wrote " + Path("big.stereo.wav") + " (" + std::to_string(frames) +
                           " frames, 48000 Hz, 16-bit stereo, RF64)\n");

    const auto output = dir / "big.stereo.wav";
    const std::uint64_t headerBytes = 12 + 36 + 24 + 8;  // RF64, ds64, fmt, data's header
    EXPECT_EQ(std::filesystem::file_size(output), headerBytes + dataBytes);
    const TWaveInfo info = ReadWaveInfo(output);
    EXPECT_EQ(info.Container, TContainer::Rf64);
    EXPECT_EQ(info.DataPosition, static_cast<std::int64_t>(headerBytes));
    EXPECT_EQ(info.DataSize, static_cast<std::int64_t>(dataBytes));
    EXPECT_EQ(ReadAt(output, headerBytes, 8), "l0r0l1r1");
    EXPECT_EQ(ReadAt(output, headerBytes + dataBytes - 8, 8), "l8r8l9r9");

    // sox --i would read all 4 GiB of an RF64 file to count its frames; ffprobe takes them from ds64.
    EXPECT_EQ(FfprobeCodecAndChannels(output), "pcm_s16le 2");
    EXPECT_EQ(ShellOutput("ffprobe -v error -show_entries stream=duration_ts -of default=nw=1:nk=1 " + ShellQuote(output)),
              std::to_string(frames) + "\n");

    // Split again, the RF64 file gives back each channel file: header, size and samples.
    const TRun split = Run({"-q", "--split", "-o", Path("back"), Path("big.stereo.wav")});
    ASSERT_EQ(split.exitCode, 0) << split.out;
    for (const char* marker : {"L", "R"}) {
        const auto original = dir / ("big." + std::string(marker) + ".wav"), back = dir / "back" / ("big." + std::string(marker) + ".wav");
        EXPECT_EQ(std::filesystem::file_size(back), std::filesystem::file_size(original)) << marker;
        EXPECT_EQ(ReadAt(back, 0, 48), ReadAt(original, 0, 48)) << marker;
        EXPECT_EQ(ReadAt(back, 44 + channelBytes - 4, 4), ReadAt(original, 44 + channelBytes - 4, 4)) << marker;
    }
}

}  // namespace
}  // namespace twinlace
