// twinlace-cli --split on files from sox and ffmpeg: each mono file against
// `sox IN OUT remix K`, and round trips with the combine, byte for byte.
#include "CliFixture.h"
#include "Outside.h"
#include "WavBytes.h"

#include <twinlace/WaveMetadata.h>

#include <pugixml.hpp>

namespace twinlace {
namespace {

using namespace test;
namespace fs = std::filesystem;

class SplitTest : public CliFixture {
protected:
    // The samples of channel `k` (from 1) as sox takes them out of `input`.
    std::string SoxChannel(const fs::path& input, std::size_t k) {
        const auto channel = streams / "channel.wav";
        EXPECT_EQ(RunShell("sox -D -V1 " + ShellQuote(input) + " " + ShellQuote(channel) + " remix " + std::to_string(k)), 0);
        return DataChunkBytes(channel);
    }

    void Make(const std::string& command) { ASSERT_EQ(RunShell(command), 0) << command; }

    std::string Tones(std::size_t channels) {
        std::string tones;
        for (std::size_t i = 0; i < channels; ++i) tones += " sine " + std::to_string(200 + 97 * i);
        return tones;
    }
};

// Files in every common form: each mono file holds what sox takes out of
// that channel, and combining them again gives the input's data chunk.
TEST_F(SplitTest, EachChannelAsSoxTakesItAndBackAgain) {
    struct TCase {
        const char* file;
        std::string make;  // writes {file}
        std::vector<std::string> markers;
        std::string combineBack;  // arguments before the files; empty: not combined back
        bool maskCleared = false;  // the extensible fmt then names no speakers
    };
    const std::string five1 = "ffmpeg -v error";
    std::string join;
    for (int i = 0; i < 6; ++i) join += " -f lavfi -i sine=f=" + std::to_string(300 + 50 * i) + ":d=0.5:r=48000";
    const TCase cases[] = {
        {"s16.stereo.wav", "sox -D -V1 -n -r 48000 -b 16 {file} synth 0.5" + Tones(2), {"L", "R"}, "--force"},
        {"s24.stereo.wav", "sox -D -V1 -n -r 48000 -b 24 {file} synth 0.5" + Tones(2), {"L", "R"}, "--force"},
        {"f32.stereo.wav", "sox -D -V1 -n -r 96000 -b 32 -e floating-point {file} synth 0.5" + Tones(2), {"L", "R"}, "--force"},
        {"mix.5.1.wav",
         five1 + join + " -filter_complex join=inputs=6:channel_layout=5.1 -c:a pcm_s24le {file}",
         {"L", "R", "C", "LFE", "Ls", "Rs"}, "-c --force"},
        {"eight.wav", "sox -D -V1 -n -r 48000 -b 16 -c 8 {file} synth 0.5" + Tones(8),
         {"1", "2", "3", "4", "5", "6", "7", "8"}, "", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file);
        std::string make = test.make;
        make.replace(make.find("{file}"), 6, ShellQuote(dir / test.file));
        Make(make);
        if (test.maskCleared) {
            std::string bytes = ReadBytes(dir / test.file);
            ASSERT_EQ(bytes.substr(20, 2), Le16(0xFFFE));
            bytes.replace(40, 4, Le32(0));
            WriteBytes(dir / test.file, bytes);
        }
        const TRun run = Run({"--split", Path(test.file)});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string stem = std::string(test.file).substr(0, std::string(test.file).find('.'));
        std::vector<std::string> outputs;
        for (std::size_t k = 0; k < test.markers.size(); ++k) {
            outputs.push_back(Path(stem + "." + test.markers[k] + ".wav"));
            EXPECT_TRUE(FfprobeCodecAndChannels(outputs.back()).ends_with(" 1")) << outputs.back();
            EXPECT_TRUE(DataChunkBytes(outputs.back()) == SoxChannel(dir / test.file, k + 1)) << outputs.back();
        }
        std::string line = "split: " + Path(test.file) + " ->";
        for (const auto& output : outputs) line += (line.ends_with(">") ? " " : ", ") + output;
        EXPECT_EQ(run.out, line + "\n1 split, 0 refused, 0 failed, 0 skipped\n");
        if (test.combineBack.empty()) continue;

        std::string command = ShellQuote(TWINLACE_CLI) + " -q " + test.combineBack;
        for (const auto& output : outputs) command += " " + ShellQuote(output);
        const auto back = streams / "back.wav";
        if (outputs.size() > 2) command += " --output";
        command += " " + ShellQuote(back);
        ASSERT_EQ(RunShell(command), 0) << command;
        EXPECT_TRUE(DataChunkBytes(back) == DataChunkBytes(dir / test.file));
    }
}

// Plain mono files without metadata come back byte for byte from their
// stereo file, whole.
TEST_F(SplitTest, PlainPairsComeBackWhole) {
    for (const int bits : {8, 16, 24}) {
        SoxTone(dir / "p.L.wav", bits, 440, 0.3);
        SoxTone(dir / "p.R.wav", bits, 550, 0.3);
        const std::string left = ReadBytes(dir / "p.L.wav"), right = ReadBytes(dir / "p.R.wav");
        ASSERT_EQ(Run({Path("p.L.wav"), Path("p.R.wav")}).exitCode, 0);
        fs::remove(dir / "p.L.wav");
        fs::remove(dir / "p.R.wav");
        const TRun run = Run({"-q", "--split", Path("p.stereo.wav")});
        ASSERT_EQ(run.exitCode, 0) << run.out;
        EXPECT_TRUE(ReadBytes(dir / "p.L.wav") == left) << bits;
        EXPECT_TRUE(ReadBytes(dir / "p.R.wav") == right) << bits;
        fs::remove(dir / "p.stereo.wav");
    }
}

// A poly take from ffmpeg with iXML tracks: each mono file names its own
// track, and all four one split set.
TEST_F(SplitTest, EachFileOfAPolyTakeNamesItsTrackAndTheSet) {
    Make("ffmpeg -v error -f lavfi -i sine=f=440:d=0.2:r=48000 -filter_complex "
         "'[0]asplit=4[a][b][c][d];[a][b][c][d]join=inputs=4:channel_layout=quad' -c:a pcm_s16le " +
         ShellQuote(dir / "ffmpeg.wav"));
    std::string tracks;
    const char* names[] = {"Boom", "Lav 1", "Lav 2", "Plant"};
    for (int i = 0; i < 4; ++i)
        tracks += "<TRACK><CHANNEL_INDEX>" + std::to_string(i + 3) + "</CHANNEL_INDEX><INTERLEAVE_INDEX>" +
                  std::to_string(i + 1) + "</INTERLEAVE_INDEX><NAME>" + names[i] + "</NAME></TRACK>";
    // ffmpeg writes no iXML: one goes in front of the samples.
    std::string bytes = ReadBytes(dir / "ffmpeg.wav");
    const std::string ixml = Chunk("iXML", "<BWFXML><PROJECT>Ferry</PROJECT><TRACK_LIST><TRACK_COUNT>4</TRACK_COUNT>" +
                                               tracks + "</TRACK_LIST></BWFXML>");
    bytes.insert(bytes.find("data"), ixml);
    bytes.replace(4, 4, Le32(static_cast<std::uint32_t>(bytes.size() - 8)));
    WriteBytes(dir / "take.wav", bytes);

    const TRun run = Run({"--split", "--separator", "_", Path("take.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::string family;
    const char* markers[] = {"L", "R", "Ls", "Rs"};
    for (int i = 0; i < 4; ++i) {
        const auto metadata = ReadWaveMetadata(dir / ("take_" + std::string(markers[i]) + ".wav"));
        ASSERT_TRUE(metadata.ixml) << markers[i];
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(metadata.ixml->c_str()));
        const auto root = document.child("BWFXML");
        EXPECT_STREQ(root.child_value("PROJECT"), "Ferry");
        const auto list = root.child("TRACK_LIST");
        EXPECT_STREQ(list.child_value("TRACK_COUNT"), "1");
        EXPECT_EQ(std::distance(list.children("TRACK").begin(), list.children("TRACK").end()), 1);
        EXPECT_STREQ(list.child("TRACK").child_value("NAME"), names[i]);
        EXPECT_EQ(std::string(list.child("TRACK").child_value("CHANNEL_INDEX")), std::to_string(i + 3));
        EXPECT_STREQ(list.child("TRACK").child_value("INTERLEAVE_INDEX"), "1");
        EXPECT_EQ(std::string(list.child("TRACK").child_value("FUNCTION")), std::string(markers[i]) + "-quad");
        const auto set = root.child("FILE_SET");
        EXPECT_STREQ(set.child_value("TOTAL_FILES"), "4");
        EXPECT_EQ(std::string(set.child_value("FILE_SET_INDEX")), std::to_string(i + 1));
        if (i == 0) family = set.child_value("FAMILY_UID");
        EXPECT_EQ(set.child_value("FAMILY_UID"), family);
        EXPECT_EQ(family.size(), 32u);
    }
}

// A recorder's eight tracks with no speakers (mask 0) split into numbered
// files, which --channels given shuffled and --batch (the split's FAMILY_UID
// says they are one take) both combine back to the same samples, every track
// in the iXML with its name and number; numbered files of two songs beside
// them, saying nothing, are never joined.
TEST_F(SplitTest, ARecordersTracksComeBackTogether) {
    std::string tracks, join;
    for (int i = 0; i < 8; ++i) {
        tracks += "<TRACK><CHANNEL_INDEX>" + std::to_string(i + 1) + "</CHANNEL_INDEX><INTERLEAVE_INDEX>" +
                  std::to_string(i + 1) + "</INTERLEAVE_INDEX><NAME>Lav " + std::to_string(i + 1) + "</NAME></TRACK>";
        join += "[a" + std::to_string(i) + "]";
    }
    Make("ffmpeg -v error -f lavfi -i sine=f=440:d=0.2:r=48000 -filter_complex '[0]asplit=8" + join + ";" + join +
         "amerge=inputs=8' -c:a pcm_s24le " + ShellQuote(dir / "ffmpeg.wav"));
    std::string bytes = ReadBytes(dir / "ffmpeg.wav");
    // A poly file: extensible, mask 0, and the take's iXML.
    const std::size_t fmt = bytes.find("fmt ");
    ASSERT_EQ(bytes.substr(fmt + 8, 2), Le16(0xFFFE));
    bytes.replace(fmt + 8 + 20, 4, Le32(0));
    bytes.insert(bytes.find("data"), Chunk("iXML", "<BWFXML><SCENE>12</SCENE><TAKE>3</TAKE><TRACK_LIST><TRACK_COUNT>8</TRACK_COUNT>" +
                                                       tracks + "</TRACK_LIST></BWFXML>"));
    bytes.replace(4, 4, Le32(static_cast<std::uint32_t>(bytes.size() - 8)));
    fs::create_directory(dir / "day");
    WriteBytes(dir / "day" / "T03.wav", bytes);

    ASSERT_EQ(Run({"--split", Path("day/T03.wav")}).exitCode, 0);
    std::vector<std::string> shuffled = {"--channels"};
    for (int track : {5, 1, 8, 3, 2, 7, 4, 6}) shuffled.push_back(Path("day/T03." + std::to_string(track) + ".wav"));
    const TRun run = Run(shuffled);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Wrote " + Path("day/T03.poly.wav") + " (9600 frames, 48000 Hz, 24-bit, 8 channels, poly)\n");
    EXPECT_TRUE(DataChunkBytes(dir / "day" / "T03.poly.wav") == DataChunkBytes(dir / "day" / "T03.wav"));
    EXPECT_EQ(ReadWaveInfo(dir / "day" / "T03.poly.wav").dwChannelMask, 0u);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(ReadWaveMetadata(dir / "day" / "T03.poly.wav").ixml->c_str()));
    const auto list = document.child("BWFXML").child("TRACK_LIST");
    EXPECT_STREQ(list.child_value("TRACK_COUNT"), "8");
    int track = 0;
    for (const auto& listed : list.children("TRACK")) {
        ++track;
        EXPECT_EQ(std::string(listed.child_value("NAME")), "Lav " + std::to_string(track));
        EXPECT_EQ(std::string(listed.child_value("CHANNEL_INDEX")), std::to_string(track));
    }
    EXPECT_EQ(track, 8);
    fs::rename(dir / "day" / "T03.poly.wav", dir / "first.wav");

    SoxTone(dir / "day" / "demo_1.wav", 16, 300, 0.1);
    SoxTone(dir / "day" / "demo_2.wav", 16, 400, 0.1);
    fs::remove(dir / "day" / "T03.wav");
    const TRun batch = Run({"--batch", Path("day")});
    EXPECT_EQ(batch.exitCode, 0) << batch.out << batch.err;
    EXPECT_NE(batch.out.find("combined: " + Path("day/T03.1.wav") + " + 7 more -> " + Path("day/T03.poly.wav")), std::string::npos)
        << batch.out;
    EXPECT_NE(batch.out.find("unpaired: " + Path("day/demo_1.wav") + ": numbered as a recorder's tracks"), std::string::npos)
        << batch.out;
    EXPECT_TRUE(DataChunkBytes(dir / "day" / "T03.poly.wav") == DataChunkBytes(dir / "first.wav"));
}

// Tracks that came with no iXML get one from the split, naming the set, so a
// batch takes the numbered files back as one take.
TEST_F(SplitTest, NumberedFilesOfASplitAreOneTakeAgain) {
    std::vector<std::string> arguments = {"-c", "--layout", "0x0", "--output", Path("day/t.wav")};
    fs::create_directory(dir / "day");
    for (int i = 1; i <= 4; ++i) {
        SoxTone(dir / ("src" + std::to_string(i) + ".wav"), 16, 200.0 * i, 0.1);
        arguments.push_back(Path("src" + std::to_string(i) + ".wav"));
    }
    ASSERT_EQ(Run(arguments).exitCode, 0);
    EXPECT_FALSE(ReadWaveMetadata(dir / "day" / "t.wav").ixml);
    ASSERT_EQ(Run({"-q", "--split", Path("day/t.wav")}).exitCode, 0);
    fs::rename(dir / "day" / "t.wav", dir / "t.wav");
    const TRun batch = Run({"--batch", Path("day")});
    EXPECT_EQ(batch.out, "combined: " + Path("day/t.1.wav") + " + 3 more -> " + Path("day/t.poly.wav") +
                             "\n1 combined, 0 refused, 0 failed, 0 skipped, 0 unpaired\n");
    EXPECT_TRUE(DataChunkBytes(dir / "day" / "t.poly.wav") == DataChunkBytes(dir / "t.wav"));
}

// What is not split is said, a dry run touches nothing, and an output that
// exists and is not this split's stops the whole file's split without -f:
// none of its files is written.
TEST_F(SplitTest, SkipsRefusalsAndExistingOutputs) {
    SoxTone(dir / "mono.wav", 16, 440, 0.1);
    Make("sox -D -V1 -n -r 48000 -b 16 " + ShellQuote(dir / "a.stereo.wav") + " synth 0.1" + Tones(2));
    Make("sox -D -V1 -n -r 48000 -b 16 " + ShellQuote(dir / "b.wav") + " synth 0.1" + Tones(2));
    SoxTone(dir / "b.R.wav", 16, 330, 0.1);  // an older file at one of b's names
    const std::string older = ReadBytes(dir / "b.R.wav");
    WriteBytes(dir / "broken.wav", "not a wave");
    WriteBytes(dir / "notes.txt", "notes");
    const std::string before = dir.Listing();

    const std::string differs = "failed: " + Path("b.wav") + ": " + dir.Path().string() +
                                " holds part of a split (b.R.wav) that does not match\n";
    const TRun dry = Run({"-n", "--split", dir.Path().string(), Path("notes.txt")});
    EXPECT_EQ(dry.exitCode, 1);
    EXPECT_EQ(dry.out, "would split: " + Path("a.stereo.wav") + " -> " + Path("a.L.wav") + ", " + Path("a.R.wav") + "\n" +
                           "skipped: " + Path("b.R.wav") + " is mono\n" + differs +
                           "refused: " + Path("broken.wav") + " is not a WAV file\n" +
                           "skipped: " + Path("mono.wav") + " is mono\n" +
                           "skipped: " + Path("notes.txt") + " is not a WAV file\n" +
                           "1 to split, 1 refused, 1 failed, 3 skipped\n");
    EXPECT_EQ(dir.Listing(), before);

    const TRun run = Run({"-q", "--split", dir.Path().string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, differs + "refused: " + Path("broken.wav") + " is not a WAV file\n");
    EXPECT_FALSE(fs::exists(dir / "b.L.wav"));
    EXPECT_TRUE(ReadBytes(dir / "b.R.wav") == older);
    EXPECT_TRUE(fs::exists(dir / "a.L.wav") && fs::exists(dir / "a.R.wav"));

    ASSERT_EQ(Run({"-fq", "--split", Path("b.wav")}).exitCode, 0);
    EXPECT_TRUE(DataChunkBytes(dir / "b.R.wav") == SoxChannel(dir / "b.wav", 2));
}

}  // namespace
}  // namespace twinlace
