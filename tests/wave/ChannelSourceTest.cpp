/*
 * Checks reading of channel samples from WAV files written to a temporary folder. One test pulls a
 * patterned file through a single source and compares the joined blocks with what was written; the
 * other cuts one of two files short under an open interleaving reader and expects an error.
 */
#include "ChannelSource.h"
#include "InterleavingReader.h"
#include "Messages.h"
#include "TempDir.h"
#include "WavBytes.h"
#include "WaveError.h"

#include <gtest/gtest.h>

namespace twinlace {
namespace {

using namespace test;

// Samples that differ at every byte position, so a block from the wrong place shows.
std::string Pattern(std::size_t bytes, char salt) {
    std::string samples(bytes, '\0');
    // The i / 251 term breaks the 256-byte cycle of i * 131: before the salt, index 0 gives 0 but
    // index 256 gives 1.
    for (std::size_t i = 0; i < bytes; ++i) samples[i] = static_cast<char>((i * 131 + i / 251) ^ static_cast<std::size_t>(salt));
    return samples;
}

class ChannelSourceTest : public ::testing::Test {
protected:
    TTempDir dir;
};

TFileState StateNow(const std::filesystem::path& file) {
    return TInputFile(file).State();
}

// Blocks of odd sizes, ending with a short one.
TEST_F(ChannelSourceTest, HandsOutTheSamplesInOrder) {
    const std::string samples = Pattern(5 * 1024 * 1024 + 17, 'x');
    WriteBytes(dir / "mono.wav", MonoPcm(samples));
    TChannelSource source(dir / "mono.wav", 44, samples.size(), TChannelSource::BlockBytes, StateNow(dir / "mono.wav"));
    std::string read;
    while (read.size() < samples.size()) {
        // The min trims the last request to what remains, since asking past the end throws.
        const std::size_t bytes = std::min(TChannelSource::BlockBytes - 3, samples.size() - read.size());
        read.append(reinterpret_cast<const char*>(source.Next(bytes)), bytes);
    }
    EXPECT_TRUE(read == samples);
    EXPECT_THROW(source.Next(1), TWaveError);
}

// Another program shortens a channel file mid-combine: a failure naming it, never a crash.
TEST_F(ChannelSourceTest, AFileShrunkWhileReadIsAFailureNamingIt) {
    const std::size_t bytes = 8 * 1024 * 1024;
    WriteBytes(dir / "song.L.wav", MonoPcm(Pattern(bytes, 'l')));
    WriteBytes(dir / "song.R.wav", MonoPcm(Pattern(bytes, 'r')));
    TInterleavingReader reader({{dir / "song.L.wav", 44, StateNow(dir / "song.L.wav")}, {dir / "song.R.wav", 44, StateNow(dir / "song.R.wav")}},
                               static_cast<std::int64_t>(bytes / 2), 2);
    // Must follow the reader's construction, so that both recorded states still describe the full
    // 8 MiB files.
    std::filesystem::resize_file(dir / "song.R.wav", 1024 * 1024);
    try {
        while (reader.Next()) {
        }
        // Without this, a loop that ended normally would let the test pass.
        ADD_FAILURE() << "no failure";
    } catch (const TWaveError& failure) {
        EXPECT_EQ(std::string(failure.what()), messages::CannotRead(dir / "song.R.wav", messages::FileEndedEarly));
    }
}

}  // namespace
}  // namespace twinlace
