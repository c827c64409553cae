/*
 * Checks what metadata a new WAV file gets from its sources, on bodies built in memory and often
 * down to the exact bytes. The parts follow the path of a combine: chunks are read from a file
 * image, a new bext body is made from a source's, the iXML documents are merged into one with a
 * track per channel, and MakeOutputMetadata joins these with the other chunks and lists warnings.
 * Helpers such as StereoBext, StereoIxml and Stereo fix the roles of a left and right pair, so a
 * case shows only what differs.
 */
#include "Bext.h"
#include "BextFields.h"
#include "Ixml.h"
#include "Messages.h"
#include "OutputMetadata.h"
#include "BuildSettings.h"
#include "WavBytes.h"
#include "WaveMetadata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace twinlace {
namespace {

using namespace test;

const TOutputFormat Stereo24{TSampleCoding::Integer, true, 48000, 3, 24, 24, 10};

std::string BextBody(std::uint64_t timeReference, std::uint16_t version, const std::string& history) {
    // Without test:: the call would find only this three-argument function, which hides the other,
    // and would not compile.
    return test::BextBody("Scene 12", timeReference, version, history);
}

std::optional<std::string> StereoBext(std::string_view body, const TOutputFormat& format) {
    return bext::ForNewFile(body, format, "stereo");
}

// The fixed part is 602 bytes long: 348 up to and including the version, 64 of UMID, 10 of
// loudness and 180 reserved; the history follows. The time reference 172800000 is 3600 * 48000,
// one hour after midnight.
TEST(Bext, StereoCopyKeepsOriginAndTimecodeAndAddsOneHistoryLine) {
    const std::string left = BextBody(172800000, 2, "A=PCM,F=48000,W=24,M=mono,T=Field\r\n");
    const auto stereo = StereoBext(left, Stereo24);
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->substr(0, 348), left.substr(0, 348));  // description to version
    EXPECT_EQ(stereo->substr(348, 64), std::string(64, '\0'));  // a new file is new material: no UMID
    // Five loudness figures of 2 bytes each. The source's figures do not describe the new file,
    // and 0x7FFF is version 2's mark for a figure that is not given; zero would read as a measured
    // value.
    EXPECT_EQ(stereo->substr(412, 10), Le16(0x7FFF) + Le16(0x7FFF) + Le16(0x7FFF) + Le16(0x7FFF) + Le16(0x7FFF));
    EXPECT_EQ(stereo->substr(422, 180), std::string(180, '\0'));
    EXPECT_EQ(stereo->substr(602), "A=PCM,F=48000,W=24,M=mono,T=Field\r\nA=PCM,F=48000,W=24,M=stereo,T=Twinlace " + std::string(FileVersion) + "\r\n");
    EXPECT_EQ(bext::TimeReference(*stereo), 172800000u);
}

TEST(Bext, HistoryWithoutLineEndOrWithPaddingStillGetsItsOwnLine) {
    const std::string line = "A=PCM,F=48000,W=24,M=stereo,T=Twinlace " + std::string(FileVersion) + "\r\n";
    // Whatever the old history ends in, a lone CR, a lone LF, zero padding or nothing, it is
    // brought to one CR LF before the new line. An empty history gets no blank line in front.
    const std::pair<std::string, std::string> cases[] = {
        {"", line},
        {"A=PCM,M=mono", "A=PCM,M=mono\r\n" + line},
        {"A=PCM,M=mono\r\n" + std::string(5, '\0'), "A=PCM,M=mono\r\n" + line},
        {"A=PCM,M=mono\r", "A=PCM,M=mono\r\n" + line},
        {"A=PCM,M=mono\r\nA=PCM,M=dual\n", "A=PCM,M=mono\r\nA=PCM,M=dual\r\n" + line},
        // What follows a zero byte is stale: readers never show it.
        {"A=PCM,M=mono\r\n" + std::string(1, '\0') + "A=stale,M=old\r\n", "A=PCM,M=mono\r\n" + line},
    };
    for (const auto& [history, expected] : cases) EXPECT_EQ(StereoBext(BextBody(0, 1, history), Stereo24)->substr(602), expected);
    // Before version 2 the loudness bytes were reserved: they become zero again.
    EXPECT_EQ(StereoBext(BextBody(0, 1, ""), Stereo24)->substr(412, 10), std::string(10, '\0'));
    // One byte short of the 602 fixed ones: such a body is refused, not filled up.
    EXPECT_EQ(StereoBext(BextBody(0, 1, "").substr(0, 601), Stereo24), std::nullopt);
}

TEST(Bext, TimecodesReadAsHoursMinutesSecondsAndMilliseconds) {
    EXPECT_EQ(bext::FormatTimecode(172800000, 48000), "01:00:00.000");
    EXPECT_EQ(bext::FormatTimecode(172800000 + 24000 + 48, 48000), "01:00:00.501");
    // The fraction is cut, not rounded: 44099 / 44100 of a second would round up to midnight. The
    // ull is needed because 44100 * 86399 does not fit a 32-bit int.
    EXPECT_EQ(bext::FormatTimecode(44100 * 86399ull + 44099, 44100), "23:59:59.999");
    // Without a rate there is nothing to divide by, so the bare count is shown.
    EXPECT_EQ(bext::FormatTimecode(5, 0), "5 samples");
}

// Holds what a careless rewrite would lose: entities, a comment, indentation and elements outside
// the track list. Its one track has both indices but no FUNCTION.
const std::string LeftIxml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<BWFXML>\n"
    "  <PROJECT>Smith &amp; Sons</PROJECT>\n"
    "  <SCENE>12</SCENE><TAKE>3</TAKE>\n"
    "  <!-- recorder notes -->\n"
    "  <TRACK_LIST><TRACK_COUNT>1</TRACK_COUNT>"
    "<TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>Boom</NAME></TRACK>"
    "</TRACK_LIST>\n"
    "  <NOTE>wind &lt; 5 m/s</NOTE>\n"
    "</BWFXML>\n";

std::optional<ixml::TCombined> StereoIxml(std::optional<std::string_view> left, std::optional<std::string_view> right,
                                        std::optional<std::string_view> stereoBext = std::nullopt,
                                        std::optional<std::string> leftMarker = std::nullopt,
                                        std::optional<std::string> rightMarker = std::nullopt) {
    // The second argument picks the channel whose document is the base: the left, or the right
    // when the left has none.
    return ixml::ForChannels({{left, leftMarker, "Left channel"}, {right, rightMarker, "Right channel"}}, left ? 0 : 1,
                             {"LEFT", "RIGHT"}, stereoBext);
}

std::string StereoIxmlBody(std::optional<std::string_view> left, std::optional<std::string_view> right) {
    const auto stereo = StereoIxml(left, right);
    // A text in place of an empty result spares the callers a check: a failed comparison then
    // shows (none).
    return stereo ? stereo->body : "(none)";
}

// The left document is the base and keeps its elements outside TRACK_LIST. INTERLEAVE_INDEX is the
// channel's place in the new file and is set anew, 2 for the right; a CHANNEL_INDEX the source
// states is kept, so both tracks show 1. Fields a track lacks go to its end.
TEST(Ixml, KeepsEveryElementAndRewritesTheTrackList) {
    // The zero bytes behind the root vanish as well, because the merged document is longer than
    // the source and leaves no room for padding.
    const std::string rightIxml = "<BWFXML><TRACK_LIST><TRACK><NAME>Lav</NAME><CHANNEL_INDEX>1</CHANNEL_INDEX></TRACK>"
                                  "</TRACK_LIST></BWFXML>";
    // Whitespace outside the root element is not kept.
    EXPECT_EQ(StereoIxmlBody(LeftIxml + std::string(3, '\0'), rightIxml),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<BWFXML>\n"
              "  <PROJECT>Smith &amp; Sons</PROJECT>\n"
              "  <SCENE>12</SCENE><TAKE>3</TAKE>\n"
              "  <!-- recorder notes -->\n"
              "  <TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT>"
              "<TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>Boom</NAME>"
              "<FUNCTION>LEFT</FUNCTION></TRACK>"
              "<TRACK><NAME>Lav</NAME><CHANNEL_INDEX>1</CHANNEL_INDEX><INTERLEAVE_INDEX>2</INTERLEAVE_INDEX>"
              "<FUNCTION>RIGHT</FUNCTION></TRACK></TRACK_LIST>\n"
              "  <NOTE>wind &lt; 5 m/s</NOTE>\n"
              "</BWFXML>");
}

TEST(Ixml, WithoutTrackListsTwoTracksAreAdded) {
    // Without a list one is added at the end of the root. A channel that says nothing still gets a
    // track, with its position as both indices and the given role as FUNCTION, but no NAME.
    EXPECT_EQ(StereoIxmlBody("<BWFXML><TAPE>A01</TAPE></BWFXML>", std::nullopt),
              "<BWFXML><TAPE>A01</TAPE><TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT>"
              "<TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><FUNCTION>LEFT</FUNCTION></TRACK>"
              "<TRACK><CHANNEL_INDEX>2</CHANNEL_INDEX><INTERLEAVE_INDEX>2</INTERLEAVE_INDEX><FUNCTION>RIGHT</FUNCTION></TRACK>"
              "</TRACK_LIST></BWFXML>");
    for (const char* broken : {"<BWFXML><SCENE>1</BWFXML>", "", "not xml at all", "<a></b>"})
        EXPECT_EQ(StereoIxml(broken, std::nullopt), std::nullopt) << broken;
}

std::string OneTrack(const std::string& fields) {
    return "<BWFXML><TRACK_LIST><TRACK_COUNT>1</TRACK_COUNT><TRACK>" + fields + "</TRACK></TRACK_LIST></BWFXML>";
}

std::string TrackList(const std::string& stereo) {
    // Without a list the whole text comes back, so a failed comparison shows it. 13 is the length
    // of the closing tag, which belongs to the result.
    const std::size_t begin = stereo.find("<TRACK_LIST>"), end = stereo.find("</TRACK_LIST>");
    return begin == std::string::npos || end == std::string::npos ? stereo : stereo.substr(begin, end + 13 - begin);
}

TEST(Ixml, RolesAndRecorderTracksAreKept) {
    // Both sources state a FUNCTION, so the LEFT and RIGHT offered by the helper are not used.
    // Recorder tracks 5 and 6 stay; the right's INTERLEAVE_INDEX 1 becomes 2, since it is now the
    // second channel.
    const auto midSide = StereoIxml(OneTrack("<CHANNEL_INDEX>5</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX>"
                                             "<NAME>MKH 30</NAME><FUNCTION>M-MID_SIDE</FUNCTION>"),
                                    OneTrack("<CHANNEL_INDEX>6</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX>"
                                             "<NAME>MKH 50</NAME><FUNCTION>S-MID_SIDE</FUNCTION>"));
    ASSERT_TRUE(midSide);
    EXPECT_EQ(TrackList(midSide->body),
              "<TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT>"
              "<TRACK><CHANNEL_INDEX>5</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>MKH 30</NAME>"
              "<FUNCTION>M-MID_SIDE</FUNCTION></TRACK>"
              "<TRACK><CHANNEL_INDEX>6</CHANNEL_INDEX><INTERLEAVE_INDEX>2</INTERLEAVE_INDEX><NAME>MKH 50</NAME>"
              "<FUNCTION>S-MID_SIDE</FUNCTION></TRACK></TRACK_LIST>");
    EXPECT_TRUE(midSide->warnings.empty());
}

// A polyphonic take's list, copied into each of its mono files.
const std::string PolyTracks =
    "<TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT>"
    "<TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>Mix L</NAME><FUNCTION>LEFT</FUNCTION></TRACK>"
    "<TRACK><CHANNEL_INDEX>2</CHANNEL_INDEX><INTERLEAVE_INDEX>2</INTERLEAVE_INDEX><NAME>Mix R</NAME><FUNCTION>RIGHT</FUNCTION></TRACK>"
    "</TRACK_LIST>";

std::string PolyIxml(const std::string& fileSetIndex) {
    // An empty argument leaves the whole FILE_SET out, so the document does not say which file of
    // the take it belongs to.
    const std::string fileSet = fileSetIndex.empty() ? "" : "<FILE_SET><TOTAL_FILES>2</TOTAL_FILES><FAMILY_UID>F1</FAMILY_UID>"
                                                           "<FILE_SET_INDEX>" + fileSetIndex + "</FILE_SET_INDEX></FILE_SET>";
    return "<BWFXML>" + fileSet + PolyTracks + "</BWFXML>";
}

// Both files hold the same two tracks, so taking the first of each would name both channels Mix L.
// Each file needs a hint to its own entry: the channel marker or its place in the file set, where
// B counts as 2.
TEST(Ixml, EachMonoFileOfAPolyTakeGivesItsOwnTrack) {
    const std::string named = "<NAME>Mix L</NAME>", namedRight = "<NAME>Mix R</NAME>";
    // By the name's channel markers.
    const auto byMarker = StereoIxml(PolyIxml(""), PolyIxml(""), std::nullopt, "L", "R");
    ASSERT_TRUE(byMarker);
    EXPECT_EQ(TrackList(byMarker->body),
              "<TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT>"
              "<TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>Mix L</NAME><FUNCTION>LEFT</FUNCTION></TRACK>"
              "<TRACK><CHANNEL_INDEX>2</CHANNEL_INDEX><INTERLEAVE_INDEX>2</INTERLEAVE_INDEX><NAME>Mix R</NAME><FUNCTION>RIGHT</FUNCTION></TRACK>"
              "</TRACK_LIST>");
    // By FILE_SET, as a number or as a letter; the stereo file belongs to no set.
    const auto byFileSet = StereoIxml(PolyIxml("1"), PolyIxml("B"));
    ASSERT_TRUE(byFileSet);
    EXPECT_EQ(TrackList(byFileSet->body), TrackList(byMarker->body));
    EXPECT_EQ(byFileSet->body.find("FILE_SET"), std::string::npos);
    // Nothing tells them apart: no name is guessed, and the user hears why.
    const auto unknown = StereoIxml(PolyIxml(""), PolyIxml(""));
    ASSERT_TRUE(unknown);
    // The merge still succeeds without the names, and each channel gets its own warning.
    EXPECT_EQ(unknown->body.find("<NAME>"), std::string::npos);
    EXPECT_EQ(unknown->warnings, (std::vector<std::string>{"Left channel's iXML lists 2 tracks - its track name is not carried",
                                                           "Right channel's iXML lists 2 tracks - its track name is not carried"}));
}

TEST(Ixml, ElementsAreFoundByTheirLocalName) {
    // What is added, INTERLEAVE_INDEX, FUNCTION and the whole second track, takes the source's x:
    // prefix; without it these elements would stand outside its namespace. The left's
    // CHANNEL_INDEX 3 stays, while the right has no document and gets its position, 2.
    const auto stereo = StereoIxml("<x:BWFXML xmlns:x=\"urn:x\"><x:TRACK_LIST><x:TRACK_COUNT>1</x:TRACK_COUNT><x:TRACK>"
                                   "<x:CHANNEL_INDEX>3</x:CHANNEL_INDEX><x:NAME>Boom</x:NAME></x:TRACK></x:TRACK_LIST></x:BWFXML>",
                                   std::nullopt);
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->body, "<x:BWFXML xmlns:x=\"urn:x\"><x:TRACK_LIST><x:TRACK_COUNT>2</x:TRACK_COUNT>"
                            "<x:TRACK><x:CHANNEL_INDEX>3</x:CHANNEL_INDEX><x:NAME>Boom</x:NAME><x:INTERLEAVE_INDEX>1</x:INTERLEAVE_INDEX>"
                            "<x:FUNCTION>LEFT</x:FUNCTION></x:TRACK>"
                            "<x:TRACK><x:CHANNEL_INDEX>2</x:CHANNEL_INDEX><x:INTERLEAVE_INDEX>2</x:INTERLEAVE_INDEX>"
                            "<x:FUNCTION>RIGHT</x:FUNCTION></x:TRACK></x:TRACK_LIST></x:BWFXML>");
}

TEST(Ixml, TheStereoFileHasItsOwnIdentityAndItsBextMirrored) {
    // The mirror is rewritten from this new body, not from the left's old one, so the added
    // history line shows in both chunks.
    const std::string stereoBext = *StereoBext(BextBody(172800000, 2, "A=PCM,M=mono\r\n"), Stereo24);
    const auto stereo = StereoIxml("<BWFXML><FILE_UID>ABC123</FILE_UID><BEXT><BWF_DESCRIPTION>Scene 12</BWF_DESCRIPTION>"
                                   "<BWF_TIME_REFERENCE_LOW>172800000</BWF_TIME_REFERENCE_LOW>"
                                   "<BWF_UMID>75757575</BWF_UMID><BWF_LOUDNESS_VALUE>-23.0</BWF_LOUDNESS_VALUE>"
                                   "<BWF_CODING_HISTORY>A=PCM,M=mono</BWF_CODING_HISTORY></BEXT></BWFXML>",
                                   std::nullopt, stereoBext);
    ASSERT_TRUE(stereo);
    // 10 is the length of the opening tag; ABC123 must have given way to 32 upper-case hex digits.
    const std::size_t uid = stereo->body.find("<FILE_UID>") + 10;
    const std::string fileUid = stereo->body.substr(uid, stereo->body.find("</FILE_UID>") - uid);
    EXPECT_EQ(fileUid.size(), 32u);
    EXPECT_EQ(fileUid.find_first_not_of("0123456789ABCDEF"), std::string::npos) << fileUid;
    // The same source merged twice gives two identifiers, so the number does not follow from the
    // content alone.
    EXPECT_NE(StereoIxml("<BWFXML><FILE_UID>ABC123</FILE_UID></BWFXML>", std::nullopt)->body,
              StereoIxml("<BWFXML><FILE_UID>ABC123</FILE_UID></BWFXML>", std::nullopt)->body);
    const std::size_t mirror = stereo->body.find("<BEXT>");
    // Elements the source's mirror had are updated in their order and none is added. The UMID is
    // 64 zero bytes, written as 128 digits, and the loudness value is dropped.
    EXPECT_EQ(stereo->body.substr(mirror, stereo->body.find("</BEXT>") + 7 - mirror),
              "<BEXT><BWF_DESCRIPTION>Scene 12</BWF_DESCRIPTION><BWF_TIME_REFERENCE_LOW>172800000</BWF_TIME_REFERENCE_LOW>"
              "<BWF_UMID>" + std::string(128, '0') + "</BWF_UMID>"
              // The history's CR LF as a reader must take it: the CR written as a reference.
              "<BWF_CODING_HISTORY>A=PCM,M=mono&#13;\nA=PCM,F=48000,W=24,M=stereo,T=Twinlace " + std::string(FileVersion) +
                  "&#13;\n</BWF_CODING_HISTORY></BEXT>");
}

// Loudness measured on the source describes no combined or split file,
// whether it stands in a LOUDNESS block or in the BEXT mirror of a file that
// has no bext chunk.
TEST(Ixml, TheSourcesLoudnessIsNotCarried) {
    const std::string source = "<BWFXML><TAPE>A01</TAPE><LOUDNESS><LOUDNESS_VALUE>-23.0</LOUDNESS_VALUE>"
                               "<MAX_TRUE_PEAK_LEVEL>-1.0</MAX_TRUE_PEAK_LEVEL></LOUDNESS>"
                               "<BEXT><BWF_LOUDNESS_VALUE>-2300</BWF_LOUDNESS_VALUE><BWF_LOUDNESS_RANGE>500</BWF_LOUDNESS_RANGE>"
                               "<BWF_MAX_TRUE_PEAK_LEVEL>-100</BWF_MAX_TRUE_PEAK_LEVEL>"
                               "<BWF_MAX_MOMENTARY_LOUDNESS>-2000</BWF_MAX_MOMENTARY_LOUDNESS>"
                               "<BWF_MAX_SHORT_TERM_LOUDNESS>-2100</BWF_MAX_SHORT_TERM_LOUDNESS></BEXT></BWFXML>";
    // No bext is handed over for the merge or the split, so the mirror cannot be rebuilt from one
    // and has to lose its loudness fields on its own.
    const std::string stereo = StereoIxmlBody(source, std::nullopt);
    const auto split = ixml::ForSplitChannel(source, 0, 2, "LEFT", "FAMILY", std::nullopt);
    ASSERT_TRUE(split);
    // The TAPE check is needed beside the first: (none), the text for a failed merge, holds no
    // LOUDNESS either.
    for (const std::string& made : {stereo, *split}) {
        EXPECT_EQ(made.find("LOUDNESS"), std::string::npos) << made;
        EXPECT_NE(made.find("<TAPE>A01</TAPE>"), std::string::npos) << made;
    }
}

// The iXML written is well-formed and says what the source said; a source
// that cannot be read truly is not carried at all.
TEST(Ixml, WhatCannotBeReadTrulyIsNotCarried) {
    const std::string unreadable[] = {
        "<BWFXML><NOTE>caf\xe9</NOTE></BWFXML>",                                        // Latin-1 read as UTF-8
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><BWFXML><NOTE>caf\xe9</NOTE></BWFXML>",  // another encoding
        "<BWFXML><NOTE>\xc0\xaf</NOTE></BWFXML>",                                       // an overlong form
        "<!DOCTYPE BWFXML [<!ENTITY co \"Company\">]><BWFXML><NOTE>&co;</NOTE></BWFXML>",
    };
    // Merging and splitting keep the same rule: the source is dropped whole, not carried with the
    // doubtful text replaced.
    for (const std::string& source : unreadable) {
        EXPECT_EQ(StereoIxml(source, std::nullopt), std::nullopt) << source;
        EXPECT_EQ(ixml::ForSplitChannel(source, 0, 2, "LEFT", "FAMILY", std::nullopt), std::nullopt) << source;
    }
    // What can be: UTF-8 text, and a CR written as a reference stays one (raw CR LF is a line end, read as LF).
    const std::string stereo = StereoIxmlBody("<BWFXML><NOTE>caf\xc3\xa9 &#13;&#10;x</NOTE>\r\n<TAPE>A</TAPE></BWFXML>", std::nullopt);
    // An XML reader turns a raw CR LF into LF, so a CR that belongs to the text survives only as a
    // reference. The LF needs none: &#13;&#10; comes out as &#13; and a plain line break.
    EXPECT_NE(stereo.find("<NOTE>caf\xc3\xa9 &#13;\nx</NOTE>\n<TAPE>A</TAPE>"), std::string::npos) << stereo;
}

TEST(Ixml, PaddingIsKeptUpToTheSourcesSize) {
    for (const char pad : {' ', '\0'}) {
        // 34 bytes and 400 of padding make 434. The added track list takes 274, the line break
        // outside the root goes, and the rest is filled with the source's own pad byte, so the
        // chunk keeps its size.
        const std::string source = "<BWFXML><TAPE>A01</TAPE></BWFXML>\n" + std::string(400, pad);
        const auto stereo = StereoIxml(source, std::nullopt);
        ASSERT_TRUE(stereo);
        EXPECT_EQ(stereo->body.size(), source.size());
        EXPECT_EQ(stereo->body.back(), pad);
        EXPECT_NE(stereo->body.find("<TRACK_COUNT>2</TRACK_COUNT>"), std::string::npos);
    }
    EXPECT_EQ(StereoIxmlBody("<BWFXML/>", std::nullopt).back(), '>');  // nothing padded, nothing added
}

TWaveMetadata ReadFrom(const std::string& bytes) {
    std::istringstream in(bytes);
    return ReadWaveMetadata(in);
}

const std::string Fmt = Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16));
const std::string Data = Chunk("data", "L0L1");
const std::string Cue = CueBody({4});
const std::string Adtl = LabelsBody({"Verse"});

TEST(WaveMetadata, TakesTheFirstChunkOfEachKindWhereverItStands) {
    const std::string info = "INFOINAM" + Le32(4) + "Song";
    // b1 and the first cue body win over later chunks of their kind, which are not reported. A
    // LIST is judged by its first four bytes: INFO and adtl are kinds of their own, and exif is
    // one that is not carried. JUNK and PAD are filler and passed over without a word. The copied
    // and leftOut lists keep the file's order.
    const TWaveMetadata metadata =
        ReadFrom(RiffWave(Chunk("LIST", Adtl) + Chunk("bext", "b1") + Fmt + Chunk("JUNK", "....") + Data +
                          Chunk("iXML", "<x/>") + Chunk("chna", "ch") + Chunk("LIST", info) + Chunk("bext", "b2") +
                          Chunk("cue ", Cue) + Chunk("axml", "<a/>") + Chunk("PAD ", "") + Chunk("cue ", "second") +
                          Chunk("LIST", "exif....")));
    EXPECT_EQ(metadata, (TWaveMetadata{.bext = "b1", .ixml = "<x/>", .listInfo = info, .refused = {},
                                       .copied = {{"LIST", Adtl}, {"cue ", Cue}},
                                       .leftOut = {"chna", "axml", "LIST exif"}}));
    // In a file with 64-bit sizes a chunk's own size field may say 0xFFFFFFFF. The true size, 4
    // here, then comes from the table at the front; going by the field alone would run past the
    // end.
    EXPECT_EQ(ReadFrom(BigWave(Fmt + Chunk("iXML", 0xFFFFFFFF, "<x/>") + Data, 4, "iXML" + Le64(4))).ixml, "<x/>");
    EXPECT_EQ(ReadFrom(RiffWave(Fmt + Data)), TWaveMetadata{});
    // The same chunks behind another magic are no WAV file's metadata.
    EXPECT_EQ(ReadFrom("RIFX" + Le32(40) + "WAVE" + Fmt + Chunk("bext", "b1") + Data), TWaveMetadata{});
}

// Kinds are shown to users: an identifier's bytes outside printable ASCII are escaped.
TEST(WaveMetadata, KindsShowUnprintableBytesEscaped) {
    EXPECT_EQ(ChunkKind("\x1b[2J", ""), "\\x1b[2J");
    // The length must be given, since a string_view made from the literal alone would end at the
    // zero byte. That zero, standing last, is dropped and not escaped.
    EXPECT_EQ(ChunkKind(std::string_view("ab\xff\0", 4), ""), "ab\\xff");
    EXPECT_EQ(ChunkKind("LIST", "ex\tf...."), "LIST ex\\x09f");
    const TWaveMetadata metadata = ReadFrom(RiffWave(Fmt + Data + Chunk("\x1b[2J", "clear")));
    EXPECT_EQ(metadata.leftOut, std::vector<std::string>{"\\x1b[2J"});
}

TEST(WaveMetadata, RefusesChunksOverTheLimitOrPastTheEnd) {
    const std::string big(LargestMetadataChunkBytes + 1, 'x');
    // Neither chunk stops the reading; each is listed with its reason. The bext states 700 bytes
    // and has 5.
    const TWaveMetadata metadata = ReadFrom(RiffWave(Fmt + Data + Chunk("iXML", big) + Chunk("bext", 700, "short")));
    EXPECT_EQ(metadata.ixml, std::nullopt);
    EXPECT_EQ(metadata.bext, std::nullopt);
    EXPECT_EQ(metadata.refused, (std::vector<std::pair<std::string, TChunkRefusal>>{
                                    {"iXML", TChunkRefusal::TooLarge}, {"bext", TChunkRefusal::PastEndOfFile}}));
    // Exactly at the limit is taken.
    EXPECT_TRUE(ReadFrom(RiffWave(Fmt + Data + Chunk("iXML", big.substr(1)))).ixml);
}

// The metadata of a pair as a combine makes it.
TOutputMetadata Stereo(TWaveMetadata left, TWaveMetadata right, bool carry = true) {
    // The warnings turn these names into Left channel and Right channel. With carry false no chunk
    // is made.
    return MakeOutputMetadata({{std::move(left), std::nullopt, "Left"}, {std::move(right), std::nullopt, "Right"}}, Stereo24,
                              {"LEFT", "RIGHT"}, "stereo", carry);
}

TEST(StereoMetadata, CarriesTheLeftFilesChunksInOrder) {
    const TWaveMetadata left{.bext = BextBody(100, 2, ""), .ixml = "<BWFXML/>", .listInfo = "INFOINAM" + Le32(2) + "Hi",
                             .refused = {}, .copied = {{"cue ", Cue}, {"LIST", Adtl}}, .leftOut = {}};
    const TWaveMetadata right{.bext = BextBody(100, 2, ""), .ixml = {}, .listInfo = {}, .refused = {},
                              .copied = {{"smpl", SamplerBody({{2, 8}})}}, .leftOut = {"chna"}};
    const TOutputMetadata stereo = Stereo(left, right);
    std::vector<std::string> ids;
    for (const auto& chunk : stereo.chunks) ids.push_back(chunk.id);
    // bext, iXML and LIST INFO come first, then the left's copied chunks in their order, then what
    // the right supplies.
    EXPECT_EQ(ids, (std::vector<std::string>{"bext", "iXML", "LIST", "cue ", "LIST", "smpl"}));
    EXPECT_EQ(stereo.chunks[2].body, *left.listInfo);
    EXPECT_EQ(stereo.chunks[3].body, Cue);  // cue offsets count frames: they hold unchanged
    EXPECT_EQ(stereo.chunks[4].body, Adtl);
    // What the channel that stood in holds and the stereo file leaves out is named, as the left's is.
    EXPECT_EQ(stereo.warnings, (std::vector<std::string>{"Left channel has no smpl - the stereo file takes the Right channel's",
                                                         "Right channel's chna chunk is not carried into the stereo file"}));
}

TEST(StereoMetadata, TheRightFileStandsInForWhatTheLeftLacks) {
    const TWaveMetadata right{.bext = BextBody(100, 2, ""), .ixml = OneTrack("<NAME>Lav</NAME>"), .listInfo = {},
                              .refused = {}, .copied = {{"cue ", Cue}}, .leftOut = {}};
    // With an empty left the right document is the base, yet its own track still goes second: the
    // first is made for the left, without a name.
    const TOutputMetadata stereo = Stereo({}, right);
    ASSERT_EQ(stereo.chunks.size(), 3u);
    EXPECT_EQ(bext::TimeReference(stereo.chunks[0].body), 100u);
    EXPECT_NE(stereo.chunks[1].body.find("<TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX>"
                                         "<FUNCTION>LEFT</FUNCTION></TRACK><TRACK><NAME>Lav</NAME>"),
              std::string::npos) << stereo.chunks[1].body;
    EXPECT_EQ(stereo.chunks[2].body, Cue);
    EXPECT_EQ(stereo.warnings,
              (std::vector<std::string>{"Left channel has no bext, iXML, cue - the stereo file takes the Right channel's"}));
    // A left chunk that is there but cannot be carried is not replaced.
    const TWaveMetadata refusedLeft{.bext = {}, .ixml = {}, .listInfo = {}, .refused = {{"bext", TChunkRefusal::TooLarge}},
                                    .copied = {}, .leftOut = {}};
    // The right's bext is at hand, but the one warning is the refusal: lacking a chunk and having
    // one that cannot be carried are different cases.
    EXPECT_EQ(Stereo(refusedLeft, {.bext = right.bext, .ixml = {}, .listInfo = {}, .refused = {}, .copied = {}, .leftOut = {}})
                  .warnings,
              (std::vector<std::string>{messages::MetadataNotCarried("Left channel", "bext", messages::TooLarge)}));
}

TEST(StereoMetadata, WarnsAboutWhatItLeavesOut) {
    // Three ways to be left out: refused while reading, malformed when merged, or of a kind that
    // is not carried. The warnings come in that order, and the last kind shares one line, worded
    // for one chunk or several.
    TWaveMetadata left{.bext = BextBody(0, 2, ""), .ixml = "<BWFXML>", .listInfo = {},
                       .refused = {{"LIST INFO", TChunkRefusal::TooLarge}}, .copied = {}, .leftOut = {"chna", "axml"}};
    const TOutputMetadata stereo = Stereo(left, {});
    ASSERT_EQ(stereo.chunks.size(), 1u);
    EXPECT_EQ(stereo.chunks[0].id, "bext");
    EXPECT_EQ(stereo.warnings, (std::vector<std::string>{
                                   messages::MetadataNotCarried("Left channel", "LIST INFO", messages::TooLarge),
                                   messages::MetadataNotCarried("Left channel", "iXML", messages::Malformed),
                                   "Left channel's chna, axml chunks are not carried into the stereo file"}));
    left.leftOut = {"MD5"};
    EXPECT_EQ(Stereo(left, {}).warnings.back(),
              "Left channel's MD5 chunk is not carried into the stereo file");
    // With carry false the chunks left behind are not reported.
    EXPECT_TRUE(Stereo(left, {}, false).warnings.empty());
}

TEST(StereoMetadata, IxmlTooLargeBecauseOfTheRightTrackNamesTheRightFile) {
    // 600 bytes below the limit leave room for the tags, indices and roles of both tracks, so the
    // left's long name alone would fit. The right's note of 1000 bytes takes the document over,
    // and the warning names that file.
    const std::string longName(LargestMetadataChunkBytes - 600, 'n');
    const TWaveMetadata left{.bext = {}, .ixml = OneTrack("<NAME>" + longName + "</NAME>"), .listInfo = {}, .refused = {},
                             .copied = {}, .leftOut = {}};
    const TWaveMetadata right{.bext = {}, .ixml = OneTrack("<NOTE>" + std::string(1000, 'r') + "</NOTE>"), .listInfo = {},
                              .refused = {}, .copied = {}, .leftOut = {}};
    EXPECT_EQ(Stereo(left, right).warnings,
              (std::vector<std::string>{messages::IxmlTracksTooLarge("Right channel")}));
}

// A pair of bext bodies, whether metadata is carried, and the warning that must be among those
// given.
struct TimecodeCase {
    const char* name;
    std::string leftBext, rightBext;
    bool carry;
    std::string warning;
};

TEST(StereoMetadata, ChannelsOutOfStepAreReportedToTheSampleInEveryMode) {
    const std::string keepsLeft = ") - the stereo file keeps the left one";
    // One sample at 48000 Hz is about 0.02 ms, so two timecodes can read alike; the difference is
    // therefore given in samples, the right's place against the left's. 172824000 - 172800000 =
    // 24000 samples is half a second. The body cut to 400 bytes still has its time reference,
    // which ends at byte 346, so it is compared although it is too short to be written.
    const TimecodeCase cases[] = {
        {"OneSampleLater", BextBody(172800000, 2, ""), BextBody(172800001, 2, ""), true,
         "Left and Right have different timecodes (Left 01:00:00.000, Right 01:00:00.000, Right is 1 sample later" + keepsLeft},
        {"HalfASecondEarlier", BextBody(172824000, 2, ""), BextBody(172800000, 2, ""), true,
         "Left and Right have different timecodes (Left 01:00:00.500, Right 01:00:00.000, Right is 24000 samples earlier" + keepsLeft},
        {"NothingCarried", BextBody(172800000, 2, ""), BextBody(172800002, 2, ""), false,
         "Left and Right have different timecodes (Left 01:00:00.000, Right 01:00:00.000, Right is 2 samples later) - the "
         "stereo file has no timecode"},
        {"LeftBextMalformed", BextBody(172800000, 2, "").substr(0, 400), BextBody(172800002, 2, ""), true,
         "Left and Right have different timecodes (Left 01:00:00.000, Right 01:00:00.000, Right is 2 samples later) - the "
         "stereo file has no timecode"},
    };
    for (const auto& [name, leftBext, rightBext, carry, warning] : cases) {
        const TOutputMetadata stereo =
            Stereo({.bext = leftBext, .ixml = {}, .listInfo = {}, .refused = {}, .copied = {}, .leftOut = {}},
                   {.bext = rightBext, .ixml = {}, .listInfo = {}, .refused = {}, .copied = {}, .leftOut = {}}, carry);
        EXPECT_NE(std::find(stereo.warnings.begin(), stereo.warnings.end(), warning), stereo.warnings.end()) << name;
        // The one chunk is the bext, made when carrying was asked for and the left's body has all
        // its fixed fields; the right's does not stand in for a cut one.
        EXPECT_EQ(stereo.chunks.size(), carry && leftBext.size() >= bext_fields::FixedBytes ? 1u : 0u) << name;
    }
}

// More than two channels: files are named by their names, each track comes
// from its own file, and the roles given stand where a track states none.
TEST(OutputMetadata, EveryChannelOfALayoutGivesItsTrack) {
    const auto channel = [](std::uint64_t timeReference, const std::string& track, const std::string& name) {
        return TChannelMetadata{{.bext = BextBody(timeReference, 2, ""), .ixml = OneTrack(track), .listInfo = {}, .refused = {},
                                 .copied = {}, .leftOut = {"chna"}},
                                std::nullopt, name};
    };
    TOutputFormat format = Stereo24;
    format.channels = 3;
    const TOutputMetadata combined = MakeOutputMetadata(
        {channel(100, "<NAME>Left</NAME>", "mix.L.wav"), channel(100, "<NAME>Right</NAME><FUNCTION>R-LCR</FUNCTION>", "mix.R.wav"),
         channel(101, "<CHANNEL_INDEX>7</CHANNEL_INDEX><NAME>Centre</NAME>", "mix.C.wav")},
        format, {"L-LCR", "R-LCR", "C-LCR"}, "3.0");
    ASSERT_EQ(combined.chunks.size(), 2u);
    EXPECT_NE(combined.chunks[0].body.find("M=3.0,T=Twinlace"), std::string::npos);
    // A FUNCTION the source states stays where it was and is not written twice; the other tracks
    // get the role given for their place. Centre keeps its CHANNEL_INDEX 7.
    EXPECT_EQ(TrackList(combined.chunks[1].body),
              "<TRACK_LIST><TRACK_COUNT>3</TRACK_COUNT>"
              "<TRACK><NAME>Left</NAME><CHANNEL_INDEX>1</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><FUNCTION>L-LCR</FUNCTION></TRACK>"
              "<TRACK><NAME>Right</NAME><FUNCTION>R-LCR</FUNCTION><CHANNEL_INDEX>2</CHANNEL_INDEX><INTERLEAVE_INDEX>2</INTERLEAVE_INDEX></TRACK>"
              "<TRACK><CHANNEL_INDEX>7</CHANNEL_INDEX><NAME>Centre</NAME><INTERLEAVE_INDEX>3</INTERLEAVE_INDEX><FUNCTION>C-LCR</FUNCTION></TRACK>"
              "</TRACK_LIST>");
    // mix.R.wav agrees with mix.L.wav, so the text sets only mix.C.wav against it. 100 and 101
    // samples are 2.08 and 2.10 ms, and both read as .002. Every input has a chna chunk left out,
    // but only the first, whose chunks are carried, is named for it.
    EXPECT_EQ(combined.warnings,
              (std::vector<std::string>{"mix.L.wav and mix.C.wav have different timecodes (mix.L.wav 00:00:00.002, mix.C.wav "
                                        "00:00:00.002, mix.C.wav is 1 sample later) - the combined file keeps mix.L.wav's",
                                        "mix.L.wav's chna chunk is not carried into the combined file"}));
}

}  // namespace
}  // namespace twinlace
