#include "Bext.h"
#include "Ixml.h"
#include "Messages.h"
#include "StereoMetadata.h"
#include "WavBytes.h"
#include "WaveMetadata.h"

#include <gtest/gtest.h>

#include <sstream>

namespace twinlace {
namespace {

using namespace test;

const TStereoFormat Stereo24{TSampleCoding::Integer, true, 48000, 3, 24, 24, 10};

// A bext body: description, time reference, version, the five loudness fields, history.
std::string BextBody(std::uint64_t timeReference, std::uint16_t version, const std::string& history) {
    std::string body = "Scene 12" + std::string(256 - 8, '\0') + std::string(82, 'o') + Le64(timeReference) +
                       Le16(version) + std::string(64, 'u');
    for (std::uint32_t loudness : {0xFF10u, 0x0050u, 0xFFF0u, 0xFF20u, 0xFF18u}) body += Le16(static_cast<std::uint16_t>(loudness));
    return body + std::string(180, '\0') + history;
}

TEST(Bext, StereoCopyKeepsOriginAndTimecodeAndAddsOneHistoryLine) {
    const std::string left = BextBody(172800000, 2, "A=PCM,F=48000,W=24,M=mono,T=Field\r\n");
    const auto stereo = bext::ForStereo(left, Stereo24);
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->substr(0, 412), left.substr(0, 412));  // description to UMID, version included
    EXPECT_EQ(stereo->substr(412, 10), Le16(0x7FFF) + Le16(0x7FFF) + Le16(0x7FFF) + Le16(0x7FFF) + Le16(0x7FFF));
    EXPECT_EQ(stereo->substr(422, 180), std::string(180, '\0'));
    EXPECT_EQ(stereo->substr(602), "A=PCM,F=48000,W=24,M=mono,T=Field\r\nA=PCM,F=48000,W=24,M=stereo,T=Twinlace 0.1.1.1\r\n");
    EXPECT_EQ(bext::TimeReference(*stereo), 172800000u);
}

TEST(Bext, HistoryWithoutLineEndOrWithPaddingStillGetsItsOwnLine) {
    const std::string line = "A=PCM,F=48000,W=24,M=stereo,T=Twinlace 0.1.1.1\r\n";
    const std::pair<std::string, std::string> cases[] = {
        {"", line},
        {"A=PCM,M=mono", "A=PCM,M=mono\r\n" + line},
        {"A=PCM,M=mono\r\n" + std::string(5, '\0'), "A=PCM,M=mono\r\n" + line},
        {"A=PCM,M=mono\r", "A=PCM,M=mono\r\n" + line},
        {"A=PCM,M=mono\r\nA=PCM,M=dual\n", "A=PCM,M=mono\r\nA=PCM,M=dual\r\n" + line},
    };
    for (const auto& [history, expected] : cases) EXPECT_EQ(bext::ForStereo(BextBody(0, 1, history), Stereo24)->substr(602), expected);
    // Before version 2 the loudness bytes were reserved: they become zero again.
    EXPECT_EQ(bext::ForStereo(BextBody(0, 1, ""), Stereo24)->substr(412, 10), std::string(10, '\0'));
    EXPECT_EQ(bext::ForStereo(BextBody(0, 1, "").substr(0, 601), Stereo24), std::nullopt);
}

TEST(Bext, TimecodesReadAsHoursMinutesSecondsAndMilliseconds) {
    EXPECT_EQ(bext::FormatTimecode(172800000, 48000), "01:00:00.000");
    EXPECT_EQ(bext::FormatTimecode(172800000 + 24000 + 48, 48000), "01:00:00.501");
    EXPECT_EQ(bext::FormatTimecode(44100 * 86399ull + 44099, 44100), "23:59:59.999");
    EXPECT_EQ(bext::FormatTimecode(5, 0), "5 samples");
}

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

TEST(Ixml, KeepsEveryElementAndRewritesTheTrackList) {
    const std::string rightIxml = "<BWFXML><TRACK_LIST><TRACK><NAME>Lav</NAME><CHANNEL_INDEX>1</CHANNEL_INDEX></TRACK>"
                                  "</TRACK_LIST></BWFXML>";
    const auto stereo = ixml::ForStereo(LeftIxml + std::string(3, '\0'), rightIxml);
    ASSERT_TRUE(stereo);
    // Whitespace outside the root element is not kept.
    EXPECT_EQ(*stereo,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<BWFXML>\n"
              "  <PROJECT>Smith &amp; Sons</PROJECT>\n"
              "  <SCENE>12</SCENE><TAKE>3</TAKE>\n"
              "  <!-- recorder notes -->\n"
              "  <TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT>"
              "<TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>Boom</NAME>"
              "<FUNCTION>LEFT</FUNCTION></TRACK>"
              "<TRACK><NAME>Lav</NAME><CHANNEL_INDEX>2</CHANNEL_INDEX><INTERLEAVE_INDEX>2</INTERLEAVE_INDEX>"
              "<FUNCTION>RIGHT</FUNCTION></TRACK></TRACK_LIST>\n"
              "  <NOTE>wind &lt; 5 m/s</NOTE>\n"
              "</BWFXML>");
}

TEST(Ixml, WithoutTrackListsTwoTracksAreAdded) {
    EXPECT_EQ(ixml::ForStereo("<BWFXML><TAPE>A01</TAPE></BWFXML>", std::nullopt),
              "<BWFXML><TAPE>A01</TAPE><TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT>"
              "<TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><FUNCTION>LEFT</FUNCTION></TRACK>"
              "<TRACK><CHANNEL_INDEX>2</CHANNEL_INDEX><INTERLEAVE_INDEX>2</INTERLEAVE_INDEX><FUNCTION>RIGHT</FUNCTION></TRACK>"
              "</TRACK_LIST></BWFXML>");
    for (const char* broken : {"<BWFXML><SCENE>1</BWFXML>", "", "not xml at all", "<a></b>"})
        EXPECT_EQ(ixml::ForStereo(broken, std::nullopt), std::nullopt) << broken;
}

TWaveMetadata ReadFrom(const std::string& bytes) {
    std::istringstream in(bytes);
    return ReadWaveMetadata(in);
}

const std::string Fmt = Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16));
const std::string Data = Chunk("data", "L0L1");

TEST(WaveMetadata, TakesTheFirstChunkOfEachKindWhereverItStands) {
    const std::string info = "INFOINAM" + Le32(4) + "Song";
    const TWaveMetadata metadata =
        ReadFrom(RiffWave(Chunk("LIST", "adtlxxxx") + Chunk("bext", "b1") + Fmt + Data + Chunk("iXML", "<x/>") +
                          Chunk("LIST", info) + Chunk("bext", "b2")));
    EXPECT_EQ(metadata, (TWaveMetadata{"b1", "<x/>", info, {}}));
    EXPECT_EQ(ReadFrom(BigWave(Fmt + Chunk("iXML", 0xFFFFFFFF, "<x/>") + Data, 4, "iXML" + Le64(4))).ixml, "<x/>");
    EXPECT_EQ(ReadFrom(RiffWave(Fmt + Data)), TWaveMetadata{});
}

TEST(WaveMetadata, RefusesChunksOverTheLimitOrPastTheEnd) {
    const std::string big(LargestMetadataChunkBytes + 1, 'x');
    const TWaveMetadata metadata = ReadFrom(RiffWave(Fmt + Data + Chunk("iXML", big) + Chunk("bext", 700, "short")));
    EXPECT_EQ(metadata.ixml, std::nullopt);
    EXPECT_EQ(metadata.bext, std::nullopt);
    EXPECT_EQ(metadata.refused, (std::vector<std::pair<std::string, TChunkRefusal>>{
                                    {"iXML", TChunkRefusal::TooLarge}, {"bext", TChunkRefusal::PastEndOfFile}}));
    // Exactly at the limit is taken.
    EXPECT_TRUE(ReadFrom(RiffWave(Fmt + Data + Chunk("iXML", big.substr(1)))).ixml);
}

TEST(StereoMetadata, CarriesTheLeftFilesChunksInOrder) {
    const TWaveMetadata left{BextBody(100, 2, ""), "<BWFXML/>", "INFOINAM" + Le32(2) + "Hi", {}};
    const TStereoMetadata stereo = MakeStereoMetadata(left, TWaveMetadata{BextBody(100, 2, ""), {}, {}, {}}, Stereo24);
    ASSERT_EQ(stereo.chunks.size(), 3u);
    EXPECT_EQ(stereo.chunks[0].id, "bext");
    EXPECT_EQ(stereo.chunks[1].id, "iXML");
    EXPECT_EQ(stereo.chunks[2].id, "LIST");
    EXPECT_EQ(stereo.chunks[2].body, *left.listInfo);
    EXPECT_TRUE(stereo.warnings.empty());
    const TStereoMetadata bare = MakeStereoMetadata({}, left, Stereo24);
    EXPECT_TRUE(bare.chunks.empty() && bare.warnings.empty());
}

TEST(StereoMetadata, WarnsAboutWhatItLeavesOutAndTimecodesOutOfStep) {
    TWaveMetadata left{BextBody(172800000, 2, ""), "<BWFXML>", {}, {{"LIST INFO", TChunkRefusal::TooLarge}}};
    const TWaveMetadata right{BextBody(172824000, 2, ""), {}, {}, {}};
    const TStereoMetadata stereo = MakeStereoMetadata(left, right, Stereo24);
    ASSERT_EQ(stereo.chunks.size(), 1u);
    EXPECT_EQ(stereo.chunks[0].id, "bext");
    EXPECT_EQ(stereo.warnings, (std::vector<std::string>{
                                   messages::MetadataNotCarried("LIST INFO", messages::TooLarge),
                                   "Left and Right have different timecodes (Left 01:00:00.000, Right 01:00:00.500) - "
                                   "the stereo file keeps the left one",
                                   messages::MetadataNotCarried("iXML", messages::Malformed)}));
}

}  // namespace
}  // namespace twinlace
