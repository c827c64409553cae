// Surround stems through twinlace-cli --channels: made by sox and ffmpeg,
// checked against sox -M in WAVE order and read back by ffprobe.
#include "CliFixture.h"
#include "BuildSettings.h"
#include "Outside.h"
#include "WavBytes.h"

#include <twinlace/WaveMetadata.h>

#include <pugixml.hpp>

#include <algorithm>
#include <map>

namespace twinlace {
namespace {

using namespace test;

// Generates mono files with known content, hands them to the tool as command arguments, and holds
// the resulting multichannel file against independent readers. In the sox comparisons the path
// list from MakeStems is kept in its original order as the reference for SoxMergeData, while the
// tool may get a shuffled copy, so a channel in the wrong slot shows up as differing bytes. Probe
// returns what ffprobe reads and Probed builds the text it should equal. Inputs and outputs live
// under the fixture's `dir`; the sox reference goes to `streams`. The metadata test at the end
// makes its inputs with Stem instead, because the tones carry no bext or iXML.
class SurroundTest : public CliFixture {
protected:
    // Half a second of a tone per channel, each a different pitch, from sox
    // and ffmpeg in turn; gives the files in the order of `markers`.
    std::vector<std::string> MakeStems(const std::string& stem, const std::vector<std::string>& markers,
                                       const std::string& sampleFormat) {
        // The paths come back in marker order whatever the markers are, so a caller can use this
        // list as the expected interleave. Half a second at 48000 Hz is the 24000 frames the tests
        // look for in the tool's output line.
        std::vector<std::string> files;
        for (std::size_t i = 0; i < markers.size(); ++i) {
            files.push_back(Path(stem + "." + markers[i] + ".wav"));
            // The step of 110 Hz keeps the channels distinguishable: six stems run 200, 310, 420,
            // 530, 640, 750 Hz, and the sixteen ambisonic ones end at 1850 Hz. With equal pitches
            // a swap of two channels could go unnoticed.
            const std::string frequency = std::to_string(200 + 110 * i);
            // Even positions come from sox and odd ones from ffmpeg, so a set of two or more mixes
            // the headers of both writers. `sampleFormat` is an ffmpeg codec name, which
            // SoxEncoding turns into sox options.
            const std::string command =
                i % 2 == 0 ? "sox -D -V1 -n -r 48000 -c 1 " + SoxEncoding(sampleFormat) + " " + ShellQuote(files.back()) +
                                 " synth 0.5 sine " + frequency
                           : "ffmpeg -v error -f lavfi -i sine=f=" + frequency + ":d=0.5:r=48000 -c:a " + sampleFormat +
                                 " " + ShellQuote(files.back());
            // EXPECT and not ASSERT, since a googletest ASSERT cannot be used in a function that
            // returns a value. A failed command is reported here and the test goes on with the
            // file absent or incomplete.
            EXPECT_EQ(RunShell(command), 0) << command;
        }
        return files;
    }

    static std::string SoxEncoding(const std::string& sampleFormat) {
        // Maps the two integer codec names used here; any other name falls through to 32-bit
        // float, which is right for pcm_f32le. A further integer format needs its own line, or the
        // sox stems would differ in encoding from the ffmpeg ones.
        if (sampleFormat == "pcm_s16le") return "-b 16 -e signed-integer";
        if (sampleFormat == "pcm_s24le") return "-b 24 -e signed-integer";
        return "-b 32 -e floating-point";
    }

    // sox -M of `files`, in that order: the reference interleave.
    std::string SoxMergeData(const std::vector<std::string>& files) {
        // -D turns off sox's dither, which could otherwise alter low bits and break a byte
        // comparison. Channels follow the order of the arguments, so the caller has to pass the
        // files in the order expected in the output.
        std::string command = "sox -D -V1 -M";
        for (const auto& file : files) {
            command += ' ';
            command += ShellQuote(file);
        }
        // The same name is used by each call, so the bytes are read out before returning and
        // nothing may rely on the file afterwards.
        const auto merged = streams / "sox.wav";
        EXPECT_EQ(RunShell(command + " " + ShellQuote(merged)), 0);
        return DataChunkBytes(merged);
    }

    std::string Probe(const std::string& file) {
        // Without section wrappers ffprobe prints one key=value line per entry, so the whole
        // answer can be compared as a single string with what Probed returns.
        return ShellOutput("ffprobe -v error -show_entries stream=codec_name,channels,channel_layout -of default=nw=1 " +
                           ShellQuote(file));
    }

    // What ffprobe reads of a file of `format` in `layout`: ffmpeg 5.1 has no
    // names for height beds and spells out their speakers.
    std::string Probed(const std::string& format, std::size_t channels, const std::string& layout) {
        static const std::map<std::string, std::string> spelled = {
            {"5.1.2", "FL+FR+FC+LFE+BL+BR+TFL+TFR"},
            {"5.1.4", "FL+FR+FC+LFE+BL+BR+TFL+TFR+TBL+TBR"},
            {"7.1.2", "FL+FR+FC+LFE+BL+BR+SL+SR+TFL+TFR"},
            {"7.1.4", "FL+FR+FC+LFE+BL+BR+SL+SR+TFL+TFR+TBL+TBR"},
        };
        const auto count = std::to_string(channels);
        const auto found = spelled.find(layout);
        // A layout in the table is expected as a count and a speaker list: 5.1.2 gives
        // "channel_layout=8 channels (FL+FR+FC+LFE+BL+BR+TFL+TFR)". One that is not, such as
        // 5.1(side), is expected under its own name, so a new height layout has to be added to the
        // table.
        return "codec_name=" + format + "\nchannels=" + count + "\nchannel_layout=" +
               (found == spelled.end() ? layout : count + " channels (" + found->second + ")") + "\n";
    }
};

TEST_F(SurroundTest, StemsGivenInAnyOrderLandInWaveOrderAsSoxMergesThem) {
    struct Layout {
        const char* name;
        std::vector<std::string> waveOrder;
    };
    // The markers stand in the order of the speaker bits in a WAVE channel mask. For 7.1 this puts
    // the rear pair Lsr Rsr ahead of the side pair Lss Rss.
    const Layout layouts[] = {
        {"3.0", {"L", "R", "C"}},
        {"quad", {"L", "R", "Ls", "Rs"}},
        {"5.1", {"L", "R", "C", "LFE", "Ls", "Rs"}},
        {"5.1(side)", {"L", "R", "C", "LFE", "Lss", "Rss"}},
        {"7.1", {"L", "R", "C", "LFE", "Lsr", "Rsr", "Lss", "Rss"}},
        {"5.1.2", {"L", "R", "C", "LFE", "Ls", "Rs", "Lts", "Rts"}},
        {"7.1.4", {"L", "R", "C", "LFE", "Lsr", "Rsr", "Lss", "Rss", "Ltf", "Rtf", "Ltr", "Rtr"}},
    };
    for (const char* sampleFormat : {"pcm_s16le", "pcm_s24le", "pcm_f32le"}) {
        for (const auto& layout : layouts) {
            // The stem holds both layout and format, so none of the 21 combinations meets
            // another's files. Names such as "5.1(side)-pcm_s16le" also carry dots and parentheses
            // ahead of the marker, which the tool has to see past.
            const std::string stem = std::string(layout.name) + "-" + sampleFormat;
            SCOPED_TRACE(stem);
            const auto inWaveOrder = MakeStems(stem, layout.waveOrder, sampleFormat);
            auto shuffled = inWaveOrder;
            // Reversing and then rotating by one leaves neither the wave order nor its plain
            // mirror: L R C becomes C R L and then R L C, and a 5.1 set starts with Ls and ends
            // with Rs.
            std::reverse(shuffled.begin(), shuffled.end());
            std::rotate(shuffled.begin(), shuffled.begin() + 1, shuffled.end());
            std::vector<std::string> arguments = {"--channels"};
            arguments.insert(arguments.end(), shuffled.begin(), shuffled.end());

            const TRun run = Run(arguments);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const std::string output = Path(stem + "." + layout.name + ".wav");
            // rfind from position 0 tests for a prefix. The rest of the line depends on the sample
            // format and layout, so it is left to the ffprobe comparison below.
            EXPECT_EQ(run.out.rfind("Wrote " + output + " (24000 frames, 48000 Hz, ", 0), 0u) << run.out;
            EXPECT_EQ(Probe(output), Probed(sampleFormat, layout.waveOrder.size(), layout.name));
            // The reference merges the unshuffled list. Comparing inside EXPECT_TRUE keeps the
            // sample bytes, over a megabyte for 7.1.4 in float, out of a failure message.
            EXPECT_TRUE(DataChunkBytes(output) == SoxMergeData(inWaveOrder));
        }
    }
}

// Ambisonic components in their own order, never rescaled: W X Y Z as
// B-format, which libsndfile names so and a split gives back by name; an
// ACN set in number order (ACN10 after ACN9), with no speakers.
TEST_F(SurroundTest, AmbisonicSetsKeepTheirComponentsOrder) {
    const auto first = MakeStems("amb", {"W", "X", "Y", "Z"}, "pcm_s24le");
    // Given as Y W Z X, so the W X Y Z order checked below has to come from the markers.
    const TRun run = Run({"-c", first[2], first[0], first[3], first[1]});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Wrote " + Path("amb.bformat.wav") + " (24000 frames, 48000 Hz, 24-bit, 4 channels, bformat)\n");
    const std::string info = ShellOutput("sndfile-info " + ShellQuote(Path("amb.bformat.wav")));
    EXPECT_NE(info.find("format : pcm (Ambisonic B)"), std::string::npos) << info;
    EXPECT_NE(info.find("Channel Mask  : 0x0 "), std::string::npos) << info;
    EXPECT_TRUE(DataChunkBytes(dir / "amb.bformat.wav") == SoxMergeData(first));

    // Splitting into another directory keeps the second combine apart from the first: its output
    // lands beside its inputs as back/amb.bformat.wav, and amb.bformat.wav stays in place for the
    // comparison.
    ASSERT_EQ(Run({"--split", "-o", Path("back"), Path("amb.bformat.wav")}).exitCode, 0);
    const TRun again = Run({"-c", Path("back/amb.Z.wav"), Path("back/amb.W.wav"), Path("back/amb.Y.wav"), Path("back/amb.X.wav")});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(DataChunkBytes(dir / "back" / "amb.bformat.wav") == DataChunkBytes(dir / "amb.bformat.wav"));

    std::vector<std::string> acn;
    // Sixteen components make a full third-order set, (3 + 1) squared, hence the name ambix3. It
    // is also large enough to have two-digit numbers, where text order and number order part.
    for (int i = 0; i < 16; ++i) acn.push_back("ACN" + std::to_string(i));
    const auto third = MakeStems("hoa", acn, "pcm_s16le");
    auto byText = third;
    std::sort(byText.begin(), byText.end());  // ACN0 ACN1 ACN10 ... ACN15 ACN2 ...
    std::vector<std::string> arguments = {"--channels"};
    arguments.insert(arguments.end(), byText.begin(), byText.end());
    ASSERT_EQ(Run(arguments).exitCode, 0);
    // `third` is in number order while the tool got `byText`, so sorting the markers as text would
    // put ACN10 in the third channel and fail here.
    EXPECT_TRUE(DataChunkBytes(dir / "hoa.ambix3.wav") == SoxMergeData(third));
    EXPECT_EQ(Probe(Path("hoa.ambix3.wav")), "codec_name=pcm_s16le\nchannels=16\nchannel_layout=unknown\n");
    EXPECT_NE(ShellOutput("sndfile-info " + ShellQuote(Path("hoa.ambix3.wav"))).find("Channel Mask  : 0x0 "), std::string::npos);
    // The header cannot tell ACN components from tracks: the iXML names them, so a split gives them back.
    ASSERT_EQ(Run({"-q", "--split", "-o", Path("hoa"), Path("hoa.ambix3.wav")}).exitCode, 0);
    // The batch gets just the directory, so the set and its order have to be found from the split
    // files themselves.
    const TRun byName = Run({"--batch", Path("hoa")});
    EXPECT_EQ(byName.out, "combined: " + Path("hoa/hoa.ACN0.wav") + " + 15 more -> " + Path("hoa/hoa.ambix3.wav") +
                              "\n1 combined, 0 refused, 0 failed, 0 skipped, 0 unpaired\n");
    EXPECT_TRUE(DataChunkBytes(dir / "hoa" / "hoa.ambix3.wav") == DataChunkBytes(dir / "hoa.ambix3.wav"));
}

TEST_F(SurroundTest, AForcedLayoutTakesUnmarkedFilesAsGiven) {
    std::vector<std::string> arguments = {"-c", "--layout", "5.1(side)", "--output", Path("reel.wav")};
    // The markers 1 to 6 name no speakers, so the forced layout supplies the mask and the argument
    // order supplies the channels: the first file becomes the left channel and the fifth and sixth
    // the side pair. The sox reference below uses the same list, unshuffled.
    const auto files = MakeStems("reel", {"1", "2", "3", "4", "5", "6"}, "pcm_s24le");
    arguments.insert(arguments.end(), files.begin(), files.end());
    const TRun run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Wrote " + Path("reel.wav") + " (24000 frames, 48000 Hz, 24-bit, 6 channels, 5.1(side))\n");
    EXPECT_EQ(Probe(Path("reel.wav")), "codec_name=pcm_s24le\nchannels=6\nchannel_layout=5.1(side)\n");
    EXPECT_TRUE(DataChunkBytes(dir / "reel.wav") == SoxMergeData(files));
}

// Each channel is named by its own speaker, so a split and a combine give
// the file's layout back: a side pair stays a side pair.
TEST_F(SurroundTest, ASplitAndACombineKeepTheLayout) {
    const struct {
        const char* stem;
        const char* layout;
        std::vector<std::string> markers;
    } cases[] = {
        {"a", "5.1", {"L", "R", "C", "LFE", "Ls", "Rs"}},
        {"b", "5.1(side)", {"L", "R", "C", "LFE", "Lss", "Rss"}},
        {"c", "7.1", {"L", "R", "C", "LFE", "Lsr", "Rsr", "Lss", "Rss"}},
        {"d", "5.1.4", {"L", "R", "C", "LFE", "Ls", "Rs", "Ltf", "Rtf", "Ltr", "Rtr"}},
        {"e", "7.1.2", {"L", "R", "C", "LFE", "Lsr", "Rsr", "Lss", "Rss", "Lts", "Rts"}},
        {"f", "7.1.4", {"L", "R", "C", "LFE", "Lsr", "Rsr", "Lss", "Rss", "Ltf", "Rtf", "Ltr", "Rtr"}},
    };
    for (const auto& [stem, layout, markers] : cases) {
        SCOPED_TRACE(layout);
        std::vector<std::string> numbered;
        // Neutral names track1, track2 and so on keep speaker names out of the first combine. The
        // layout then comes from --layout alone, and the speaker markers in the split's file names
        // can come only from the combined file.
        for (std::size_t i = 0; i < markers.size(); ++i) numbered.push_back("track" + std::to_string(i + 1));
        std::vector<std::string> arguments = {"-c", "--layout", layout, "--output", Path(std::string(stem) + ".wav")};
        for (const auto& file : MakeStems(std::string("source-") + stem, numbered, "pcm_s16le")) arguments.push_back(file);
        ASSERT_EQ(Run(arguments).exitCode, 0);

        ASSERT_EQ(Run({"--split", Path(std::string(stem) + ".wav")}).exitCode, 0);
        // No --layout this time: the layout has to follow from the markers the split chose. Were a
        // 5.1(side) file split into Ls and Rs instead of Lss and Rss, the result would be named
        // and probed as 5.1.
        std::vector<std::string> split = {"--channels"};
        for (const auto& marker : markers) split.push_back(Path(std::string(stem) + "." + marker + ".wav"));
        const TRun run = Run(split);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string combined = Path(std::string(stem) + "." + layout + ".wav");
        EXPECT_EQ(Probe(combined), Probed("pcm_s16le", markers.size(), layout));
        // Compared with the file that was split, so a channel moved by either the split or the
        // second combine is caught.
        EXPECT_TRUE(DataChunkBytes(combined) == DataChunkBytes(dir / (std::string(stem) + ".wav")));
    }
}

TEST_F(SurroundTest, SetsThatCannotBeCombinedAreRefusedAndNothingIsWritten) {
    MakeStems("mix", {"L", "R", "C", "LFE", "Ls", "Rs"}, "pcm_s16le");
    ASSERT_EQ(RunShell("sox -D -V1 -n -r 44100 -c 1 -b 16 " + ShellQuote(dir / "odd.C.wav") + " synth 0.5 sine 300"), 0);
    // Taken once all inputs exist, the 44100 Hz one included, so that a later difference can come
    // only from the runs under test.
    const std::string before = dir.Listing();
    // Well-formed commands whose files do not fit together: a differing sample rate, a lone Rs
    // without its Ls, and two files for an eight-channel layout. These exit with 1 and print the
    // bare message.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--channels", Path("mix.L.wav"), Path("mix.R.wav"), Path("odd.C.wav"), Path("mix.LFE.wav"), Path("mix.Ls.wav"),
          Path("mix.Rs.wav")},
         Path("odd.C.wav") + " is 44100 Hz, " + Path("mix.L.wav") + " 48000 Hz - aborting"},
        {{"--channels", Path("mix.L.wav"), Path("mix.R.wav"), Path("mix.C.wav"), Path("mix.Rs.wav")},
         "The channel markers L R C Rs make no known layout - name the layout with --layout"},
        {{"--channels", "--layout", "7.1", Path("mix.L.wav"), Path("mix.R.wav")},
         "Layout 7.1 takes 8 channels, but 2 files were given - aborting"},
    };
    for (const auto& [arguments, message] : cases) {
        const TRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 1) << message;
        EXPECT_EQ(run.err, message + "\n");
    }
    // Commands that are wrong in themselves exit with 2, and their message gets the program name
    // in front and a pointer to --help behind. The 6.1 case also has just one file, yet the
    // unknown layout is what gets reported.
    const std::pair<std::vector<std::string>, std::string> misuse[] = {
        {{"--channels", Path("mix.L.wav")}, "--channels needs at least two FILEs"},
        {{"--layout", "5.1", Path("mix.L.wav"), Path("mix.R.wav")}, "option --layout goes with --channels"},
        {{"-c", "--layout", "6.1", Path("mix.L.wav")},
         "--layout takes stereo, 2.1, 3.0, 4.0, quad, 5.0, 5.1, 5.1(side), 7.1, 5.1.2, 5.1.4, 7.1.2, 7.1.4, bformat, ambix1, ambix2, ambix3, or a mask in hex such as 0x3F (0x0 or poly: tracks, no speakers), not '6.1'"},
        {{"-c", "--batch", Path("mix.L.wav")}, "--batch, --channels, --split, --verify and --check do not go together"},
    };
    for (const auto& [arguments, message] : misuse) {
        const TRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2) << message;
        EXPECT_EQ(run.err, "twinlace-cli: " + message + "\nTry 'twinlace-cli --help'.\n");
    }
    // One check after both loops covers all seven runs, so a file left behind by any of them fails
    // here.
    EXPECT_EQ(dir.Listing(), before);
}

// A 5.1 stem as a DAW writes it with production metadata: bext, and iXML
// with its one track (a role stated only on some).
std::string Stem(const std::string& name, const std::string& channelIndex, const std::string& function,
                 std::uint64_t timeReference) {
    // An empty role leaves the FUNCTION element out altogether, so the combine meets tracks that
    // state no role and not ones with a blank role.
    const std::string role = function.empty() ? "" : "<FUNCTION>" + function + "</FUNCTION>";
    const std::string ixml = "<BWFXML><PROJECT>Reel 4</PROJECT><TRACK_LIST><TRACK_COUNT>1</TRACK_COUNT><TRACK><CHANNEL_INDEX>" +
                             channelIndex + "</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>" + name +
                             "</NAME>" + role + "</TRACK></TRACK_LIST></BWFXML>";
    std::string samples;
    // A ramp offset by the character code of the index: stem "1" starts at 49, stem "2" at 50, and
    // the highest value for "6" is 479 * 3 + 54 = 1491, well inside 16 bits. Just the first
    // character counts, so "1" and "10" would give identical samples.
    for (int frame = 0; frame < 480; ++frame) samples += Le16(static_cast<std::uint16_t>(frame * 3 + channelIndex[0]));
    return RiffWave(Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16)) +
                    Chunk("bext", BextBody("Reel 4 mix", timeReference, 2, "A=PCM,F=48000,W=16,M=mono\r\n")) +
                    Chunk("iXML", ixml) + Chunk("data", samples));
}

TEST_F(SurroundTest, EachStemsTrackAndTheFirstsBextTravel) {
    // Listed out of WAVE order on purpose, and with roles on L and LFE alone. The position here
    // becomes the track's CHANNEL_INDEX, so C is 2, R is 3 and LFE is 6.
    const std::tuple<const char*, const char*, const char*> stems[] = {
        {"L", "Dialog L", "L-5.1"}, {"C", "Dialog C", ""}, {"R", "Dialog R", ""},
        {"Ls", "Room Ls", ""},      {"Rs", "Room Rs", ""}, {"LFE", "Boom", "LFE-5.1"},
    };
    std::vector<std::string> arguments = {"-q", "--channels"};
    for (std::size_t i = 0; i < std::size(stems); ++i) {
        const auto& [marker, name, function] = stems[i];
        // The time reference counts samples since midnight: 172800000 / 48000 is 3600 seconds, or
        // one o'clock. The inputs join stem and marker with an underscore, while the output is
        // still looked for as mix.5.1.wav.
        WriteBytes(dir / ("mix_" + std::string(marker) + ".wav"), Stem(name, std::to_string(i + 1), function, 172800000));
        arguments.push_back(Path("mix_" + std::string(marker) + ".wav"));
    }
    const TRun run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // -q keeps warnings, so an empty error stream means that no metadata was reported as left out.
    EXPECT_EQ(run.err, "");
    const auto output = dir / "mix.5.1.wav";

    // The coding history keeps the stem's mono line and gains one for this combine, with the
    // layout as its mode and the tool's version. The last newline in the expected text is
    // ffprobe's own, after the history's final CR LF.
    EXPECT_EQ(ShellOutput("ffprobe -v error -show_entries stream=channel_layout:format_tags=time_reference,coding_history"
                          " -of default=nw=1 " + ShellQuote(output)),
              "channel_layout=5.1\nTAG:time_reference=172800000\n"
              "TAG:coding_history=A=PCM,F=48000,W=16,M=mono\r\nA=PCM,F=48000,W=16,M=5.1,T=Twinlace " +
                  std::string(FileVersion) + "\r\n\n");
    const auto ixml = ReadWaveMetadata(output).ixml;
    ASSERT_TRUE(ixml);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(ixml->c_str()));
    const pugi::xml_node root = document.child("BWFXML");
    EXPECT_EQ(std::string(root.child_value("PROJECT")), "Reel 4");
    EXPECT_EQ(std::string(root.child("TRACK_LIST").child_value("TRACK_COUNT")), "6");
    std::vector<std::string> tracks;
    for (pugi::xml_node track : root.child("TRACK_LIST").children("TRACK"))
        tracks.push_back(std::string(track.child_value("CHANNEL_INDEX")) + " " + track.child_value("INTERLEAVE_INDEX") + " " +
                         track.child_value("FUNCTION") + " " + track.child_value("NAME"));
    // Tracks follow the output's channels while keeping the number they came with. R was given
    // third and lands second, hence "3 2"; LFE was given sixth and lands fourth, hence "6 4".
    // Stems without a role get one from their marker and the layout, such as C-5.1, and the two
    // stated roles stay as they were.
    EXPECT_EQ(tracks, (std::vector<std::string>{"1 1 L-5.1 Dialog L", "3 2 R-5.1 Dialog R", "2 3 C-5.1 Dialog C",
                                                "6 4 LFE-5.1 Boom", "4 5 Ls-5.1 Room Ls", "5 6 Rs-5.1 Room Rs"}));
}

}  // namespace
}  // namespace twinlace
