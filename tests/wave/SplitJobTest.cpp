// PlanSplit and RunSplit on small files made byte by byte.
#include "FileIo.h"
#include "Messages.h"
#include "SplitJob.h"
#include "TempDir.h"
#include "WavBytes.h"
#include "WaveError.h"
#include "WaveInfo.h"
#include "WaveMetadata.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace twinlace {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Cuts the data chunk out by the position and size the parsed header gives, so a comparison sees
// the samples alone, whatever chunks stand before or after them.
std::string DataOf(const fs::path& file) {
    const std::string bytes = ReadBytes(file);
    const TWaveInfo info = ReadWaveInfo(file);
    return bytes.substr(static_cast<std::size_t>(info.DataPosition), static_cast<std::size_t>(info.DataSize));
}

// A refusal is recorded with its message first, because the std::get below then throws
// std::bad_variant_access, which ends the test without saying why. A plan with nothing to split
// throws there too, with no message recorded.
TSplitPlan Planned(const fs::path& input, const TSplitSettings& settings = {}) {
    auto planned = PlanSplit(input, settings);
    if (auto* refusal = std::get_if<TRefusal>(&planned)) ADD_FAILURE() << refusal->message;
    return std::get<TSplitPlan>(planned);
}

// Each mono file takes the input's form: plain, float with fact, or
// extensible with its own speaker.
TEST(SplitJob, EachChannelInTheInputsForm) {
    TTempDir dir;
    // Frames are 4 bytes, 2 for each channel: L0 R0, then L1 R1. The left file thus gets L0L1. The
    // outputs are song.L.wav and song.R.wav: the stereo marker of the input's name gives way to
    // the channel's.
    WriteBytes(dir / "song.stereo.wav", RiffWave(Chunk("fmt ", FmtBody(1, 2, 48000, 4, 16)) + Chunk("data", "L0R0L1R1")));
    RunSplit(Planned(dir / "song.stereo.wav"), TReplace::Never);
    EXPECT_EQ(ReadBytes(dir / "song.L.wav"), MonoPcm("L0L1"));
    EXPECT_EQ(ReadBytes(dir / "song.R.wav"), MonoPcm("R0R1"));

    // One frame of two 4-byte floats, so the fact chunk counts 1 and each mono file gets 4 bytes
    // with an nBlockAlign of 4, half the input's 8.
    WriteBytes(dir / "f.wav", RiffWave(Chunk("fmt ", FmtBody(3, 2, 48000, 8, 32) + Le16(0)) + Chunk("fact", Le32(1)) +
                                       Chunk("data", "llllrrrr")));
    RunSplit(Planned(dir / "f.wav"), TReplace::Never);
    const TWaveInfo floatLeft = ReadWaveInfo(dir / "f.L.wav");
    EXPECT_EQ(floatLeft.wFormatTag, 3);
    EXPECT_EQ(floatLeft.nBlockAlign, 4);
    EXPECT_EQ(ReadWaveMetadata(dir / "f.L.wav").leftOut, std::vector<std::string>{});
    EXPECT_NE(ReadBytes(dir / "f.L.wav").find("fact"), std::string::npos);
    EXPECT_EQ(DataOf(dir / "f.R.wav"), "rrrr");

    // Three channels of 3 bytes make 9-byte frames, with 20 of each sample's 24 bits valid. The
    // mask starts at byte 20 of an extensible fmt body, after 16 basic bytes, the 2-byte extension
    // size and the 2-byte valid bits; 0x7 sets front left, front right and front centre.
    std::string lcr = ExtensibleFmtBody(3, 48000, 9, 24, 20, PcmGuid);
    lcr.replace(20, 4, Le32(0x7));
    WriteBytes(dir / "lcr.3.0.wav", RiffWave(Chunk("fmt ", lcr) + Chunk("data", "LLLRRRCCClllrrrccc")));
    const TSplitPlan plan = Planned(dir / "lcr.3.0.wav");
    ASSERT_EQ(plan.outputs.size(), 3u);
    RunSplit(plan, TReplace::Never);
    // The mask's set bits go to the channels from the lowest up, so 0x7 comes apart into 0x1, 0x2
    // and 0x4, and each file states just its own speaker.
    const std::pair<const char*, std::uint32_t> speakers[] = {{"L", 0x1}, {"R", 0x2}, {"C", 0x4}};
    for (const auto& [marker, mask] : speakers) {
        const TWaveInfo mono = ReadWaveInfo(dir / ("lcr." + std::string(marker) + ".wav"));
        EXPECT_EQ(mono.wFormatTag, 0xFFFE) << marker;
        EXPECT_EQ(mono.dwChannelMask, mask) << marker;
        EXPECT_EQ(mono.wValidBitsPerSample, 20) << marker;
    }
    EXPECT_EQ(DataOf(dir / "lcr.C.wav"), "CCCccc");

    // A reserved bit of the mask names no speaker: the third channel gets none.
    lcr.replace(20, 4, Le32(0x100003));
    WriteBytes(dir / "odd.wav", RiffWave(Chunk("fmt ", lcr) + Chunk("data", "LLLRRRCCClllrrrccc")));
    const TSplitPlan odd = Planned(dir / "odd.wav");
    ASSERT_EQ(odd.outputs.size(), 3u);
    EXPECT_EQ(odd.outputs[1].format.channelMask, 0x2u);
    EXPECT_EQ(odd.outputs[2].format.channelMask, 0u);
}

TEST(SplitJob, RefusalsNameTheFile) {
    TTempDir dir;
    const std::pair<std::string, std::string> cases[] = {
        {"text.wav", "text.wav is not a WAV file - aborting"},
        {"wide.wav", "wide.wav has nBlockAlign 6, but its 2 channels of 16-bit samples take 4 bytes - aborting"},
        {"nodata.wav", "nodata.wav has no data chunk - aborting"},
        {"many.wav", "many.wav has 65 channels, more than the 64 a split takes - aborting"},
        // Its own samples' damage: a split would lose the partial frame, or write empty files.
        {"partial.wav", "partial.wav holds 3 bytes past its last whole frame - aborting"},
        {"empty.wav", "empty.wav holds no samples - aborting"},
        {"wide.int.wav", "wide.int.wav has an unsupported sample size - aborting"},
        {"fast.wav", "fast.wav has a sample rate of 4294967295 Hz, too high for a WAV file to state - aborting"},
    };
    // Each file is sound except for what its message names, or another refusal could come first.
    // Here two 5-byte samples do fill the 10-byte frame, so only the 40-bit size is left to
    // refuse.
    WriteBytes(dir / "wide.int.wav", RiffWave(Chunk("fmt ", FmtBody(1, 2, 48000, 10, 40)) + Chunk("data", "abcdefghij")));
    WriteBytes(dir / "fast.wav", RiffWave(Chunk("fmt ", FmtBody(1, 2, 4294967295u, 4, 16)) + Chunk("data", "abcd")));
    // 7 bytes are one whole 4-byte frame and 3 bytes over.
    WriteBytes(dir / "partial.wav", RiffWave(Chunk("fmt ", FmtBody(1, 2, 48000, 4, 16)) + Chunk("data", "abcdefg")));
    WriteBytes(dir / "empty.wav", RiffWave(Chunk("fmt ", FmtBody(1, 2, 48000, 4, 16)) + Chunk("data", "")));
    WriteBytes(dir / "text.wav", "hello");
    WriteBytes(dir / "wide.wav", RiffWave(Chunk("fmt ", FmtBody(1, 2, 48000, 6, 16)) + Chunk("data", "abcdef")));
    WriteBytes(dir / "nodata.wav", RiffWave(Chunk("fmt ", FmtBody(1, 2, 48000, 4, 16))));
    // 65 channels of 2 bytes make the stated 130, so the frame size agrees. The data is empty as
    // well, yet the channel count is the reason expected: it must be tested before the lack of
    // samples.
    WriteBytes(dir / "many.wav", RiffWave(Chunk("fmt ", FmtBody(1, 65, 48000, 130, 16)) + Chunk("data", "")));
    for (const auto& [name, message] : cases) {
        // PlanSplit is called directly, since Planned would count the refusal as a failure of the
        // test. The assertion on the variant has to come before std::get, which would throw on
        // another alternative.
        const auto planned = PlanSplit(dir / name);
        ASSERT_TRUE(std::holds_alternative<TRefusal>(planned)) << name;
        // Each message begins with the bare file name, so joining it to the folder as if it were a
        // path yields the text with the full path in front.
        EXPECT_EQ(std::get<TRefusal>(planned).message, (dir / message).string());
    }
    // A mono input is no refusal: it comes back as a third alternative with a reason of its own.
    WriteBytes(dir / "mono.wav", MonoPcm("ab"));
    EXPECT_EQ(std::get<TNothingToSplit>(PlanSplit(dir / "mono.wav")).reason, messages::IsMono(dir / "mono.wav"));
}

// The mono files get their names together or not at all, on both ways of writing.
class SplitAllOrNothing : public ::testing::TestWithParam<bool> {
protected:
    TTempDir dir;
    // The way of writing is chosen before a test opens its outputs. The input holds 100000 frames
    // of 4 bytes, 400000 bytes, so a run reports progress between blocks and can be stopped part
    // way.
    void SetUp() override {
        WriteThroughStandIns(GetParam());
        std::string frames;
        for (int i = 0; i < 100000; ++i) frames += "L0R0";  // more than one block
        WriteBytes(dir / "s.wav", RiffWave(Chunk("fmt ", FmtBody(1, 2, 48000, 4, 16)) + Chunk("data", frames)));
    }
    // The choice is made through a free function and not kept in the fixture, so it is put back
    // here for the tests that follow.
    void TearDown() override { WriteThroughStandIns(false); }
};

TEST_P(SplitAllOrNothing, AStopLeavesNoneAndOlderFilesWhole) {
    WriteBytes(dir / "s.R.wav", "older");
    const std::string before = dir.Listing();
    TSplitPlan plan = Planned(dir / "s.wav");
    std::atomic<bool> stop = false;
    // The callback leaves the flag down at 0 and raises it once some samples are done, so the run
    // is cancelled with output already begun. Replacing is allowed, which shows that the older
    // s.R.wav survives because of the stop and not for want of permission.
    EXPECT_THROW(RunSplit(plan, TReplace::Allowed, [&](std::int64_t done, std::int64_t) { stop = done > 0; }, &stop), TCancelled);
    EXPECT_EQ(dir.Listing(), before);
    EXPECT_EQ(ReadBytes(dir / "s.R.wav"), "older");
}

TEST_P(SplitAllOrNothing, AFileMadeMeanwhileAtOneNameLeavesNone) {
    const TSplitPlan plan = Planned(dir / "s.wav");
    // The first progress report, at 0, comes after planning, so the plan was made while both names
    // were free. The clash can only show when the files are given their names, and s.L.wav must
    // then be missing from the listing too.
    const auto makeTheirs = [&](std::int64_t done, std::int64_t) {
        if (done == 0) WriteBytes(dir / "s.R.wav", "theirs");
    };
    try {
        RunSplit(plan, TReplace::Never, makeTheirs);
        ADD_FAILURE() << "replaced";
    } catch (const TOutputTaken& taken) {
        EXPECT_EQ(taken.what(), messages::OutputAppeared(dir / "s.R.wav"));
    }
    EXPECT_EQ(dir.Listing(), "s.R.wav\ns.wav\n");
    EXPECT_EQ(ReadBytes(dir / "s.R.wav"), "theirs");
}

// A file on disk whose commit lets another program act just after its name is given.
class TActAfterNaming final : public TOutputFile {
public:
    // Opens the real file at once. An empty act is allowed and makes this a plain pass-through,
    // which the output that nobody disturbs uses.
    TActAfterNaming(const fs::path& path, std::function<void()> act) : file_(path), act_(std::move(act)) {}
    void Write(const unsigned char* bytes, std::size_t count) override { file_.Write(bytes, count); }
    void WriteAt(std::int64_t offset, const unsigned char* bytes, std::size_t count) override { file_.WriteAt(offset, bytes, count); }
    void Commit(TReplace replace) override {
        // The real commit goes first, so the act meets a file that already has its name. If the
        // commit throws, the act does not run.
        file_.Commit(replace);
        if (act_) act_();
    }
    // Both calls go to the real file, so the split learns what truly stands at the name after the
    // act and backs out by the real rules.
    bool StillNamed() const override { return file_.StillNamed(); }
    void Withdraw() override { file_.Withdraw(); }

private:
    TSaveFile file_;
    std::function<void()> act_;
};

// Another program that takes a name from the split just after it was given:
// the split backs out without removing that program's file, and a set one of
// whose files is another's is never reported whole.
TEST_P(SplitAllOrNothing, ANameTakenAfterItWasGivenIsNeverRemovedNorCountedAsTheSets) {
    struct TCase {
        const char* name;
        std::function<void()> meanwhile;  // after s.L.wav is named
        bool backsOut;                    // the split fails on s.R.wav's name
        const char* leftAfter;            // what s.L.wav holds then ("" for nothing)
    };
    const fs::path left = dir / "s.L.wav", right = dir / "s.R.wav";
    // The other program's file is made under another name and moved over s.L.wav. Writing into
    // s.L.wav in place would change the bytes but leave the split's own file at the name, which is
    // not the case meant here.
    const auto replaceLeft = [&] {
        WriteBytes(dir / "theirs", "theirs");
        fs::rename(dir / "theirs", left);
    };
    // In the first case the second name is taken too, so the split must back out and still spare
    // the foreign s.L.wav. In the other two both files get their names, and the run must notice
    // that s.L.wav is no longer its own.
    const TCase cases[] = {
        {"replaced, then the other name taken", [&] { replaceLeft(), WriteBytes(right, "theirs too"); }, true, "theirs"},
        {"replaced", replaceLeft, false, "theirs"},
        {"removed", [&] { fs::remove(left); }, false, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Clears what the case before left, so that each plan starts with both names free.
        // Removing a file that is not there is no error.
        fs::remove(left), fs::remove(right);
        const TSplitPlan plan = Planned(dir / "s.wav");
        // Only the left output carries the act. The first case relies on s.L.wav being named
        // before s.R.wav: the act then takes the right name in time for its commit to fail.
        const TOpenOutput open = [&](const fs::path& path) {
            return std::make_unique<TActAfterNaming>(path, path == left ? test.meanwhile : nullptr);
        };
        try {
            RunSplit(plan, TReplace::Never, nullptr, nullptr, open);
            ADD_FAILURE() << "reported whole";
        } catch (const TOutputTaken& taken) {
            // The kind of failure tells the two outcomes apart: a taken name is reported for
            // s.R.wav, a lost one for s.L.wav.
            EXPECT_TRUE(test.backsOut);
            EXPECT_EQ(taken.what(), messages::OutputAppeared(right));
        } catch (const TWaveError& failure) {
            EXPECT_FALSE(test.backsOut);
            EXPECT_EQ(failure.what(), messages::OutputReplaced(left));
        }
        EXPECT_EQ(fs::exists(left) ? ReadBytes(left) : "", test.leftAfter);
        if (test.backsOut) {
            EXPECT_EQ(ReadBytes(right), "theirs too");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WritePaths, SplitAllOrNothing, ::testing::Bool(),
                         [](const auto& path) { return path.param ? "NamedTemporary" : "Anonymous"; });

// Each mono file keeps the timecode, the markers and the take's metadata,
// with its own track in its iXML and the split set named in FILE_SET.
TEST(SplitJob, EachFileCarriesTheMetadataWithItsOwnTrack) {
    TTempDir dir;
    const std::string ixml =
        "<BWFXML><FILE_UID>TAKEUID</FILE_UID><SCENE>12</SCENE><TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT>"
        "<TRACK><CHANNEL_INDEX>5</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>MKH 30</NAME>"
        "<FUNCTION>M-MID_SIDE</FUNCTION></TRACK>"
        "<TRACK><CHANNEL_INDEX>6</CHANNEL_INDEX><INTERLEAVE_INDEX>2</INTERLEAVE_INDEX><NAME>MKH 50</NAME></TRACK>"
        "</TRACK_LIST></BWFXML>";
    // The INAM text is 5 bytes with its zero, an odd size, so a pad byte must follow. The count of
    // 6 takes the literal's own closing zero as that byte.
    const std::string info = "INFOINAM" + Le32(5) + std::string("Take\0", 6);
    // The time reference counts samples: 172800000 at 48000 Hz is one hour.
    WriteBytes(dir / "ms.wav",
               RiffWave(Chunk("fmt ", FmtBody(1, 2, 48000, 4, 16)) +
                        Chunk("bext", BextBody("sSCENE=12\r\nsTRK5=MKH 30\r\nsTRK6=MKH 50\r\n", 172800000, 2,
                                               "A=PCM,F=48000,W=16,M=stereo,T=Field\r\n")) +
                        Chunk("iXML", ixml) + Chunk("LIST", info) + Chunk("cue ", CueBody({1})) + Chunk("chna", "xx") +
                        Chunk("data", "M0S0M1S1")));
    const TSplitPlan plan = Planned(dir / "ms.wav");
    // The loss is announced by the plan, before any file is written.
    EXPECT_EQ(plan.warnings, std::vector<std::string>{"ms.wav's chna chunk is not carried into the mono file"});
    RunSplit(plan, TReplace::Never);

    std::vector<std::string> familyUids, fileUids;
    // The recorder's channel numbers 5 and 6 stay, while the interleave index becomes 1 in both,
    // as each file has one channel. The left track keeps its FUNCTION; the right one had none and
    // gets RIGHT.
    for (const auto& [marker, track] : {std::pair{"L", std::string("<CHANNEL_INDEX>5</CHANNEL_INDEX><INTERLEAVE_INDEX>1</"
                                                                  "INTERLEAVE_INDEX><NAME>MKH 30</NAME><FUNCTION>M-MID_SIDE</FUNCTION>")},
                                        std::pair{"R", std::string("<CHANNEL_INDEX>6</CHANNEL_INDEX><INTERLEAVE_INDEX>1</"
                                                                  "INTERLEAVE_INDEX><NAME>MKH 50</NAME><FUNCTION>RIGHT</FUNCTION>")}}) {
        const fs::path mono = dir / ("ms." + std::string(marker) + ".wav");
        const TWaveMetadata metadata = ReadWaveMetadata(mono);
        ASSERT_TRUE(metadata.bext && metadata.ixml) << marker;
        // The time reference starts at byte 338 of the bext body, after text fields of 256, 32,
        // 32, 10 and 8 bytes. It is the same in both files, as splitting moves no sample in time.
        EXPECT_EQ(metadata.bext->substr(338, 8), Le64(172800000)) << marker;
        // The Description lists the file's own track alone, by the recorder's number the iXML gives.
        const std::string description = metadata.bext->substr(0, metadata.bext->find('\0'));
        EXPECT_EQ(description, marker == std::string("L") ? "sSCENE=12\r\nsTRK5=MKH 30\r\n" : "sSCENE=12\r\nsTRK6=MKH 50\r\n");
        // The input's coding history stays in front and a line for the split is added, now with
        // M=mono. The match stops after the program's name, so what follows it may vary.
        EXPECT_NE(metadata.bext->find("T=Field\r\nA=PCM,F=48000,W=16,M=mono,T=Twinlace "), std::string::npos)
            << *metadata.bext;
        const std::string& body = *metadata.ixml;
        EXPECT_NE(body.find("<TRACK_LIST><TRACK_COUNT>1</TRACK_COUNT><TRACK>" + track + "</TRACK></TRACK_LIST>"), std::string::npos) << body;
        EXPECT_NE(body.find("<SCENE>12</SCENE>"), std::string::npos) << body;
        const std::string index = marker == std::string("L") ? "1" : "2";
        const auto set = body.find("<FILE_SET><TOTAL_FILES>2</TOTAL_FILES><FAMILY_UID>");
        ASSERT_NE(set, std::string::npos) << body;
        // The text searched for is 50 characters long, so the 32-character identifier starts right
        // behind it.
        familyUids.push_back(body.substr(set + 50, 32));
        EXPECT_NE(body.find("</FAMILY_UID><FILE_SET_INDEX>" + index + "</FILE_SET_INDEX></FILE_SET>"), std::string::npos) << body;
        const auto uid = body.find("<FILE_UID>");
        fileUids.push_back(body.substr(uid + 10, 32));
        EXPECT_EQ(metadata.listInfo, info);
        EXPECT_EQ(metadata.copied, (std::vector<TChunk>{{"cue ", CueBody({1})}}));
        EXPECT_EQ(metadata.leftOut, std::vector<std::string>{});
    }
    // The family identifier ties the files of one split together, while each file has an
    // identifier of its own.
    EXPECT_EQ(familyUids[0], familyUids[1]);
    EXPECT_NE(fileUids[0], fileUids[1]);
    EXPECT_NE(fileUids[0], "TAKEUID");

    // Without metadata the file equals a plain mono file byte for byte, so no further chunk can
    // have slipped in. The other separator gives ms_L.wav, which keeps clear of the ms.L.wav
    // written above, as nothing may be replaced.
    TSplitSettings bare;
    bare.carryMetadata = false;
    bare.separator = '_';
    RunSplit(Planned(dir / "ms.wav", bare), TReplace::Never);
    EXPECT_EQ(ReadBytes(dir / "ms_L.wav"), MonoPcm("M0M1"));
}

}  // namespace
}  // namespace twinlace
