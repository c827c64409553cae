// Every file written obeys RIFF as outside readers check it: each chunk padded
// to an even size, the sizes adding up.
#include "CliFixture.h"
#include "Outside.h"
#include "WavBytes.h"

namespace twinlace {
namespace {

using namespace test;

using StructureTest = CliFixture;

// Odd counts of sample bytes: 3 or 5 channels of 8 or 24 bits with an odd
// frame count, and mono files split from such audio.
TEST_F(StructureTest, AnOddDataChunkIsFollowedByItsPad) {
    const struct {
        const char* make;  // sox options for each input: channels, bits
        std::vector<std::string> inputs;
        std::vector<std::string> arguments;
        std::vector<std::string> outputs;
    } cases[] = {
        {"-c 1 -b 8", {"m.L.wav", "m.R.wav", "m.C.wav"}, {"--channels", "m.L.wav", "m.R.wav", "m.C.wav"}, {"m.3.0.wav"}},
        {"-c 1 -b 24", {"f.L.wav", "f.R.wav", "f.C.wav", "f.Ls.wav", "f.Rs.wav"},
         {"--channels", "f.L.wav", "f.R.wav", "f.C.wav", "f.Ls.wav", "f.Rs.wav"}, {"f.5.0.wav"}},
        {"-c 2 -b 24", {"s.wav"}, {"--split", "s.wav"}, {"s.L.wav", "s.R.wav"}},
        {"-c 2 -b 8", {"e.wav"}, {"--split", "e.wav"}, {"e.L.wav", "e.R.wav"}},
    };
    for (const auto& [make, inputs, arguments, outputs] : cases) {
        for (const auto& input : inputs)
            ASSERT_EQ(RunShell("sox -n -r 8000 " + std::string(make) + " " + ShellQuote(dir / input) + " synth 1001s sine 440"), 0);
        const TRun run = Run(arguments, dir.Path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const auto& output : outputs) {
            const std::string bytes = ReadBytes(dir / output);
            EXPECT_EQ(bytes.size() % 2, 0u) << output;
            EXPECT_EQ(bytes.substr(4, 4), Le32(static_cast<std::uint32_t>(bytes.size() - 8))) << output;
            EXPECT_EQ(bytes.back(), '\0') << output;
            EXPECT_EQ(SndfileComplaints(dir / output), "") << output;
        }
    }
}

}  // namespace
}  // namespace twinlace
