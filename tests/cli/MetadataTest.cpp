// Broadcast Wave, iXML, INFO and markers through twinlace-cli, checked with
// ffprobe, sndfile-info and pugixml.
#include "CliFixture.h"
#include "Outside.h"
#include "BuildSettings.h"
#include "WavBytes.h"

#include <twinlace/WaveMetadata.h>

#include <pugixml.hpp>

namespace twinlace {
namespace {

using namespace test;

// Each test writes a pair of mono files into dir, runs the CLI on them and reads the stereo result
// back with tools that share no code with it, so a mistake common to its reader and writer still
// shows. MakeBwf supplies sources with known tags and Tags reads the same fields back. Tests that
// need chunks ffmpeg does not write build their files byte by byte instead.
class CliMetadata : public CliFixture {
protected:
    // One second of a tone as 24-bit BWF, with ffmpeg's bext and INFO tags.
    void MakeBwf(const std::string& name, int frequency, const std::string& timeReference) {
        // With -write_bext 1, time_reference, description, originator and coding_history go into
        // the bext chunk; title and artist go into LIST INFO. One source so covers both chunks.
        const std::string command = "ffmpeg -v error -f lavfi -i sine=f=" + std::to_string(frequency) +
                                    ":d=1:r=48000 -c:a pcm_s24le -write_bext 1 -metadata time_reference=" + timeReference +
                                    " -metadata description='Scene 12 & take 3' -metadata originator='Field Recorder'"
                                    " -metadata coding_history='A=PCM,F=48000,W=24,M=mono,T=Field'"
                                    " -metadata title='Night Rain' -metadata artist='The Artist' " + ShellQuote(dir / name);
        ASSERT_EQ(RunShell(command), 0);
    }

    std::string Tags(const std::string& name) {
        // ffprobe gives bext fields its own names: description comes back as comment, originator
        // as encoded_by. Lines follow ffprobe's order, not the order asked for here: artist is
        // printed before title.
        return ShellOutput("ffprobe -v error -show_entries format_tags=comment,encoded_by,time_reference,coding_history,"
                           "title,artist -of default=nw=1 " + ShellQuote(dir / name));
    }
};

TEST_F(CliMetadata, BwfTimecodeOriginHistoryAndInfoTravel) {
    // 172800000 samples at 48000 a second are 3600 s, a timecode of 01:00:00. Both channels carry
    // it, so nothing is warned of.
    MakeBwf("take.L.wav", 440, "172800000");
    MakeBwf("take.R.wav", 1000, "172800000");
    const TRun run = Run({"-q", Path("take.L.wav"), Path("take.R.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The source's history line stays first and the CLI adds its own below it, with M=stereo. The
    // last \r\n ends that line inside the chunk; the \n after it is ffprobe's.
    EXPECT_EQ(Tags("take.stereo.wav"),
              "TAG:comment=Scene 12 & take 3\n"
              "TAG:encoded_by=Field Recorder\n"
              "TAG:time_reference=172800000\n"
              "TAG:coding_history=A=PCM,F=48000,W=24,M=mono,T=Field\r\nA=PCM,F=48000,W=24,M=stereo,T=Twinlace " + std::string(FileVersion) + "\r\n\n"
              "TAG:artist=The Artist\n"
              "TAG:title=Night Rain\n");
    // The samples are the same as without metadata.
    ASSERT_EQ(Run({"-q", "--no-metadata", Path("take.L.wav"), Path("take.R.wav"), Path("bare.wav")}).exitCode, 0);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the samples into the test log.
    EXPECT_TRUE(FfmpegSamples(dir / "take.stereo.wav", "s24le") == FfmpegSamples(dir / "bare.wav", "s24le"));
    EXPECT_EQ(Tags("bare.wav"), "");
}

TEST_F(CliMetadata, TimecodesOutOfStepAreCombinedWithAWarning) {
    MakeBwf("take.L.wav", 440, "172800000");
    // 24000 samples more than the left, which is 0.5 s at 48000 Hz: the .500 in the warning.
    MakeBwf("take.R.wav", 1000, "172824000");
    const TRun run = Run({"-q", Path("take.L.wav"), Path("take.R.wav")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "Left and Right have different timecodes (Left 01:00:00.000, Right 01:00:00.500, Right is 24000 "
                       "samples later) - the stereo file keeps the left one\n");
    EXPECT_NE(Tags("take.stereo.wav").find("TAG:time_reference=172800000\n"), std::string::npos);
    // Channels out of step are a fact of the audio: said without metadata too.
    const TRun bare = Run({"-q", "--no-metadata", Path("take.L.wav"), Path("take.R.wav"), Path("bare.wav")});
    EXPECT_EQ(bare.exitCode, 0);
    // Same finding, different ending: with no bext written there is no timecode for the output to
    // keep.
    EXPECT_EQ(bare.err, "Left and Right have different timecodes (Left 01:00:00.000, Right 01:00:00.500, Right is 24000 "
                        "samples later) - the stereo file has no timecode\n");
}

// One channel of a Mid/Side take as a recorder splits it: its own track in
// iXML, the take's FILE_SET and FILE_UID, bext with a UMID, and samples.
std::string MidSideChannel(const std::string& index, const std::string& function, const std::string& name,
                           const std::string& extra) {
    // The index is the channel's number on the recorder, while INTERLEAVE_INDEX is 1 in both files
    // because each holds a single channel. It also makes the two FILE_UIDs differ.
    const std::string ixml = "<BWFXML><FILE_UID>SOURCE" + index + "</FILE_UID><FILE_SET><TOTAL_FILES>2</TOTAL_FILES>"
                             "<FILE_SET_INDEX>" + index + "</FILE_SET_INDEX></FILE_SET><TRACK_LIST><TRACK_COUNT>1</TRACK_COUNT>"
                             "<TRACK><CHANNEL_INDEX>" + index + "</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>" +
                             name + "</NAME><FUNCTION>" + function + "</FUNCTION></TRACK></TRACK_LIST></BWFXML>";
    std::string samples;
    // index[0] is the digit's character code, 53 for "5" and 54 for "6", so the channels differ by
    // one in every frame. The largest value, 1999 * 7 + 54 = 14047, fits 16 bits.
    for (int frame = 0; frame < 2000; ++frame) samples += Le16(static_cast<std::uint16_t>(frame * 7 + index[0]));
    // RIFF chunks start at even offsets. The zero byte after an odd body is left out of the
    // chunk's size; without it a reader would look for the next chunk one byte early.
    const auto padded = [](std::string_view id, const std::string& body) {
        return Chunk(id, body) + std::string(body.size() % 2, '\0');
    };
    return RiffWave(padded("fmt ", FmtBody(1, 1, 48000, 2, 16)) +
                    padded("bext", BextBody("Scene 12", 172800000, 2, "A=PCM,F=48000,W=16,M=mono\r\n")) +
                    padded("iXML", ixml) + extra + padded("data", samples));
}

TEST_F(CliMetadata, MidSideRolesMarkersAndANewIdentityTravel) {
    // Only the left file has markers and a chna chunk, so whatever the output holds of them came
    // from the left.
    WriteBytes(dir / "ms.L.wav", MidSideChannel("5", "M-MID_SIDE", "MKH 30",
                                                Chunk("cue ", CueBody({480, 960})) + Chunk("LIST", LabelsBody({"Verse", "Chorus"})) +
                                                    Chunk("chna", "adm1")));
    WriteBytes(dir / "ms.R.wav", MidSideChannel("6", "S-MID_SIDE", "MKH 50", ""));
    const TRun run = Run({"-q", Path("ms.L.wav"), Path("ms.R.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "Left channel's chna chunk is not carried into the stereo file\n");
    const auto output = dir / "ms.stereo.wav";

    // Cue offsets count frames: the markers stand where they stood.
    const std::string chunks = ShellOutput("sndfile-info " + ShellQuote(output));
    // A frame grows from 2 bytes to 4, so positions kept in bytes would have doubled. The spaces
    // are sndfile-info's column padding and must match exactly.
    for (const char* line : {"Cue ID :  1  Pos :   480  Chunk : data  Chk Start : 0  Blk Start : 0  Offset :   480",
                             "Cue ID :  2  Pos :   960  Chunk : data  Chk Start : 0  Blk Start : 0  Offset :   960",
                             "labl : 1 : Verse", "labl : 2 : Chorus", "Channels      : 2"})
        EXPECT_NE(chunks.find(line), std::string::npos) << line << " in\n" << chunks;
    EXPECT_EQ(chunks.find("chna"), std::string::npos);

    // The timecode stays; the UMID of the mono file is not claimed.
    const std::string tags = "ffprobe -v error -show_entries format_tags=time_reference,umid -of default=nw=1 ";
    std::string umid;
    for (int byte = 0; byte < 64; ++byte) umid += "75";  // 'u'
    // Reading the source first proves that it has a UMID ffprobe can show, so its absence from the
    // output below means it was dropped.
    EXPECT_EQ(ShellOutput(tags + ShellQuote(dir / "ms.L.wav")), "TAG:time_reference=172800000\nTAG:umid=0x" + umid + "\n");
    EXPECT_EQ(ShellOutput(tags + ShellQuote(output)), "TAG:time_reference=172800000\n");

    const auto ixml = ReadWaveMetadata(output).ixml;
    ASSERT_TRUE(ixml);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(ixml->c_str()));
    const pugi::xml_node root = document.child("BWFXML");
    std::vector<std::string> tracks;
    for (pugi::xml_node track : root.child("TRACK_LIST").children("TRACK"))
        tracks.push_back(std::string(track.child_value("CHANNEL_INDEX")) + " " + track.child_value("INTERLEAVE_INDEX") + " " +
                         track.child_value("FUNCTION") + " " + track.child_value("NAME"));
    // CHANNEL_INDEX keeps the recorder's 5 and 6; INTERLEAVE_INDEX becomes the place in the stereo
    // frame, so the right track goes from 1 to 2.
    EXPECT_EQ(tracks, (std::vector<std::string>{"5 1 M-MID_SIDE MKH 30", "6 2 S-MID_SIDE MKH 50"}));
    EXPECT_EQ(std::string(root.child("TRACK_LIST").child_value("TRACK_COUNT")), "2");
    // The set described two files of one take, which the single stereo file no longer is.
    EXPECT_FALSE(root.child("FILE_SET"));
    const std::string fileUid = root.child_value("FILE_UID");
    // The sources' seven-character identifiers cannot pass this length check.
    EXPECT_EQ(fileUid.size(), 32u);
    EXPECT_NE(fileUid, "SOURCE5");
}

// The bare file, asked for or from a pair without metadata, is byte for byte sox's.
TEST_F(CliMetadata, BareFilesAreWhatSoxWrites) {
    SoxTone(dir / "t.L.wav", 16, 300, 0.5);
    // Another frequency than the left, so swapped channels would not match sox's merge.
    SoxTone(dir / "t.R.wav", 16, 500, 0.5);
    SoxMerge(dir / "t.L.wav", dir / "t.R.wav", dir / "sox.wav");
    ASSERT_EQ(Run({"-q", Path("t.L.wav"), Path("t.R.wav")}).exitCode, 0);
    // The whole file is compared, header included, so a single extra chunk would fail here.
    EXPECT_TRUE(ReadBytes(dir / "t.stereo.wav") == ReadBytes(dir / "sox.wav"));

    WriteBytes(dir / "i.L.wav", ReadBytes(dir / "t.L.wav") + Chunk("iXML", "<BWFXML><SCENE>1</SCENE></BWFXML>"));
    WriteBytes(dir / "i.R.wav", ReadBytes(dir / "t.R.wav"));
    ASSERT_EQ(Run({"-q", "--no-metadata", Path("i.L.wav"), Path("i.R.wav")}).exitCode, 0);
    EXPECT_TRUE(ReadBytes(dir / "i.stereo.wav") == ReadBytes(dir / "sox.wav"));
}

// Lying or oversized metadata costs the user nothing but a warning.
TEST_F(CliMetadata, HostileChunksAreLeftOutWithAWarning) {
    const std::string fmt = Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16));
    // The iXML is twice the 1 MiB limit. The LIST claims 700 bytes but has 9, and it stands last
    // so that its false size cannot swallow the audio.
    WriteBytes(dir / "h.L.wav", RiffWave(fmt + Chunk("iXML", std::string(2 * 1024 * 1024, 'x')) + Chunk("data", "L0L1") +
                                         Chunk("LIST", 700, "INFOshort")));
    WriteBytes(dir / "h.R.wav", MonoPcm("R0R1"));
    const TRun run = Run({"-q", Path("h.L.wav"), Path("h.R.wav")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err,
              "Left channel's iXML chunk is larger than 1 MiB - not carried into the stereo file\n"
              "Left channel's LIST INFO chunk runs past the end of the file - not carried into the stereo file\n");
    const std::string output = ReadBytes(dir / "h.stereo.wav");
    // 44 bytes of plain header and two stereo frames of 4 bytes: neither chunk left anything
    // behind.
    EXPECT_EQ(output.size(), 44u + 8u);
    // Each two-letter group is one 16-bit sample, so the text itself shows the order, left before
    // right in each frame.
    EXPECT_EQ(output.substr(44), "L0R0L1R1");
}

}  // namespace
}  // namespace twinlace
