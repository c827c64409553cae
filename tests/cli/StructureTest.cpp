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


// A carried chunk that breaks its kind's layout is left out and named; points
// and loops outside the frames and labels of points left out are dropped; what
// is carried opens in libsndfile.
TEST_F(StructureTest, CarriedChunksAreCheckedBeforeTheyAreCarried) {
    const std::string fmt = Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16));
    const std::string samples = "L0L1L2L3";  // 4 frames
    const std::string malformed = " chunk is malformed - not carried into the stereo file";
    const struct {
        const char* name;
        std::string chunks;
        std::vector<std::string> warnings;
    } cases[] = {
        {"acid", Chunk("acid", "x"), {"Left channel's acid" + malformed}},
        {"smpl", Chunk("smpl", "0123456789"), {"Left channel's smpl" + malformed}},
        {"cart", Chunk("cart", "0100"), {"Left channel's cart" + malformed}},
        {"labl", Chunk("cue ", CueBody({1})) + Chunk("LIST", "adtl" + Chunk("labl", "\1\0")),
         {"Left channel's LIST adtl" + malformed}},
        {"count", Chunk("cue ", Le32(3) + CueBody({1}).substr(4)), {"Left channel's cue" + malformed}},
        {"info", Chunk("LIST", "INFO" + Chunk("INAM", 99, "Song")), {"Left channel's LIST INFO" + malformed}},
        {"points", Chunk("cue ", CueBody({1, 4, 9000})) + Chunk("LIST", LabelsBody({"in", "end", "far"})),
         {"Left channel's cue chunk: 2 of 3 points past the last frame - left out of the stereo file",
          "Left channel's LIST adtl chunk: 2 of 3 labels of no cue point carried - left out of the stereo file"}},
        {"regions", Chunk("cue ", CueBody({1, 2})) + Chunk("LIST", "adtl" + Chunk("ltxt", Le32(1) + Le32(2) + "rgn " + Le32(0) + Le32(0)) +
                                                                   Chunk("ltxt", Le32(2) + Le32(100000) + "rgn " + Le32(0) + Le32(0))),
         {"Left channel's LIST adtl chunk: 1 of 2 regions past the last frame - left out of the stereo file"}},
        {"loops", Chunk("smpl", SamplerBody({{0, 3}, {2, 4}, {3, 1}})),
         {"Left channel's smpl chunk: 2 of 3 loops outside the frames - left out of the stereo file"}},
    };
    for (const auto& [name, chunks, warnings] : cases) {
        SCOPED_TRACE(name);
        const std::string left = std::string(name) + ".L.wav", right = std::string(name) + ".R.wav";
        WriteBytes(dir / left, RiffWave(fmt + Chunk("data", samples) + chunks));
        WriteBytes(dir / right, MonoPcm("R0R1R2R3"));
        const TRun run = Run({"-q", Path(left), Path(right)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::string expected;
        for (const auto& warning : warnings) expected += warning + '\n';
        EXPECT_EQ(run.err, expected);
        EXPECT_EQ(SndfileComplaints(dir / (std::string(name) + ".stereo.wav")), "");
    }
}

// A cue point states its frame as uncompressed data does: no byte offset of
// the mono file it came from survives into the stereo one, and the frame kept
// is the point's place in the data, which the block start (in the mono
// file's bytes) and the sample offset give, even where its position says
// another (then a warning says so).
TEST_F(StructureTest, CuePointsStateTheirFrameForTheNewFile) {
    const std::string blockStart = Le32(1) + Le32(3) + "data" + Le32(0) + Le32(6) + Le32(0);
    const std::string disagreeing = Le32(2) + Le32(0) + "data" + Le32(0) + Le32(0) + Le32(2);
    WriteBytes(dir / "c.L.wav", RiffWave(Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16)) + Chunk("data", "L0L1L2L3") +
                                         Chunk("cue ", Le32(2) + blockStart + disagreeing)));
    WriteBytes(dir / "c.R.wav", MonoPcm("R0R1R2R3"));
    const TRun run = Run({"-q", Path("c.L.wav"), Path("c.R.wav")});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "Left channel's cue chunk: 1 of 2 points gave two frames (position 0, data offset 2) - each keeps its "
                       "place in the data in the stereo file\n");
    const std::string info = ShellOutput("sndfile-info " + ShellQuote(dir / "c.stereo.wav"));
    EXPECT_NE(info.find("Cue ID :  1  Pos :     3  Chunk : data  Chk Start : 0  Blk Start : 0  Offset :     3"), std::string::npos)
        << info;
    EXPECT_NE(info.find("Cue ID :  2  Pos :     2  Chunk : data  Chk Start : 0  Blk Start : 0  Offset :     2"), std::string::npos)
        << info;
    // A split counts the block start in the interleaved file's frames.
    const std::string stereoPoint = Le32(1) + Le32(0) + "data" + Le32(0) + Le32(8) + Le32(0);  // frame 2 of 4-byte frames
    WriteBytes(dir / "s.wav", RiffWave(Chunk("fmt ", FmtBody(1, 2, 48000, 4, 16)) + Chunk("data", "L0R0L1R1L2R2L3R3") +
                                       Chunk("cue ", Le32(1) + stereoPoint)));
    ASSERT_EQ(Run({"-q", "--split", Path("s.wav")}).exitCode, 0);
    const std::string mono = ShellOutput("sndfile-info " + ShellQuote(dir / "s.R.wav"));
    EXPECT_NE(mono.find("Cue ID :  1  Pos :     2  Chunk : data  Chk Start : 0  Blk Start : 0  Offset :     2"), std::string::npos)
        << mono;
}


// A damaged file is named for its fault: a split refuses it as a combine
// does, and --verify reports it damaged, apart from a mismatch of samples.
TEST_F(StructureTest, DamageIsNamedBySplitAndVerify) {
    WriteBytes(dir / "cut.wav", RiffWave(Chunk("fmt ", FmtBody(1, 2, 48000, 4, 16)) + Chunk("data", 19204, "L0R0L1R1")));
    const TRun split = Run({"--split", Path("cut.wav")});
    EXPECT_EQ(split.exitCode, 1);
    EXPECT_NE(split.out.find("refused: " + Path("cut.wav") + " ends 19196 bytes before its data chunk does\n"), std::string::npos)
        << split.out;
    EXPECT_EQ(dir.Listing(), "cut.wav\n");

    WriteBytes(dir / "t.L.wav", MonoPcm("L0L1"));
    WriteBytes(dir / "t.R.wav", MonoPcm("R0R1"));
    ASSERT_EQ(Run({"-q", "--md5", Path("t.L.wav"), Path("t.R.wav")}).exitCode, 0);
    std::string bytes = ReadBytes(dir / "t.stereo.wav");
    bytes[4] ^= 0x01;  // the RIFF size
    WriteBytes(dir / "t.stereo.wav", bytes);
    const TRun verify = Run({"--verify", Path("t.stereo.wav")});
    EXPECT_EQ(verify.exitCode, 1);
    EXPECT_EQ(verify.out, "damaged: " + Path("t.stereo.wav") + "'s header says it holds " + std::to_string(bytes.size() + 1) +
                              " bytes, but it holds " + std::to_string(bytes.size()) +
                              "\n0 verified, 0 mismatched, 1 damaged, 0 failed\n");
}

}  // namespace
}  // namespace twinlace
