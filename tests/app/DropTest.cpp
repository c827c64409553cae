/*
 * Drops files on the pair window and checks what becomes of them: a combine that starts at once,
 * names filled in to wait for the button, or a refusal with a message. Files come in through
 * DropFiles, Drop or OpenFiles, and the outcome is read from the three names, the controls, the
 * progress text, the recorded messages, dialogs and offers, and the files on disk. The window
 * keeps its names between drops, so the order of drops within a test matters. An answer to a
 * dialog or an offer has to be queued before the drop that brings it up.
 */
#include "FormFixture.h"

#include <twinlace/Messages.h>

#include <QSignalSpy>

#include <filesystem>
#include <tuple>

namespace twinlace::test {
namespace {

using DropTest = FormFixture;

TEST_F(DropTest, ChannelPairCombinesAtOnceInEitherOrder) {
    const QStringList orders[] = {{"song.L.wav", "song.R.wav"}, {"song.R.wav", "song.L.wav"}};
    for (const auto& order : orders) {
        WritePair("song.L.wav", "song.R.wav");
        // The first round's output has to go, or the second drop would bring up the save dialog
        // for an existing file.
        std::filesystem::remove(dir / "song.stereo.wav");
        DropFiles(order);
        // The samples start after a 44-byte header: 12 bytes of RIFF, 24 of format chunk, 8 of
        // data chunk header. Each frame holds two bytes from the left file, then two from the
        // right, even when the right file was dropped first.
        EXPECT_EQ(Bytes("song.stereo.wav").substr(44), "L0R0L1R1") << order.join(' ').toStdString();
        EXPECT_EQ(form.ProgressLabel.text(), "done - waiting...");
        EXPECT_EQ(Names(), QStringList({"", "", ""}));
        // A combine started by the button leaves the controls enabled, as they were; one started
        // straight from a drop leaves them disabled, as it found them.
        EXPECT_FALSE(ControlsEnabled());
    }
    EXPECT_TRUE(desktop.messages.isEmpty());
}

// "Open with Twinlace": the files arrive as a drop, in the order given.
TEST_F(DropTest, FilesOpenedWithTheProgramAreTakenAsADrop) {
    WritePair("song.L.wav", "song.R.wav");
    form.OpenFiles({Name("song.R.wav"), Name("song.L.wav")});
    // Events run before the wait, so a combine begun from the event loop is already there to be
    // waited for.
    QCoreApplication::processEvents();
    WaitForCombine();
    EXPECT_EQ(Bytes("song.stereo.wav").substr(44), "L0R0L1R1");
    EXPECT_EQ(form.ProgressLabel.text(), "done - waiting...");
    EXPECT_FALSE(ControlsEnabled());

    // As twinlace-cli pairs them: recorders' upper-case names and other separators.
    for (const auto& [left, right, output] : {std::tuple{"ZOOM0001.L.WAV", "ZOOM0001.R.WAV", "ZOOM0001.stereo.wav"},
                                             std::tuple{"take_L.wav", "take_R.wav", "take.stereo.wav"}}) {
        // OpenFiles pairs more loosely than a drop: upper-case .L.WAV and .R.WAV combine here,
        // while the same spelling dropped in ACamerasUpperCaseWavIsTaken just fills in the names.
        WritePair(left, right);
        form.OpenFiles({Name(right), Name(left)});
        QCoreApplication::processEvents();
        WaitForCombine();
        EXPECT_EQ(Bytes(output).substr(44), "L0R0L1R1") << output;
    }
    form.OpenFiles({Name("ZOOM0002.WAV")});
    QCoreApplication::processEvents();
    EXPECT_EQ(Names(), QStringList({Name("ZOOM0002.WAV"), "", ""}));
    EXPECT_TRUE(desktop.messages.isEmpty()) << desktop.messages.join('\n').toStdString();

    // A second single file takes the free right channel. The two names form no pair, so nothing is
    // combined and the output is proposed from the left one.
    form.OpenFiles({Name("a.wav")});
    QCoreApplication::processEvents();
    const QStringList both{Name("ZOOM0002.WAV"), Name("a.wav"), Name("ZOOM0002.stereo.wav")};
    EXPECT_EQ(Names(), both);
    // An empty list is no request to clear: the names stay.
    form.OpenFiles({});
    QCoreApplication::processEvents();
    EXPECT_EQ(Names(), both);
}

TEST_F(DropTest, NamesNotFollowingTheConventionFillInDropOrder) {
    WritePair("song.l.wav", "song.r.wav");
    DropFiles({"song.r.wav", "song.l.wav"});
    // The lower-case .r says no channel, so song.r.wav, dropped first, goes left. The proposed
    // output still sheds that suffix and becomes song.stereo.wav.
    EXPECT_EQ(Names(), QStringList({Name("song.r.wav"), Name("song.l.wav"), Name("song.stereo.wav")}));
    EXPECT_TRUE(ControlsEnabled());
    EXPECT_EQ(form.ProgressLabel.text(), "waiting...");
    EXPECT_FALSE(std::filesystem::exists(dir / "song.stereo.wav"));
}

TEST_F(DropTest, OneFileAtATime) {
    // None of the files in this test exists: filling in names does not need them on disk.
    DropFiles({"a.wav"});
    EXPECT_EQ(Names(), QStringList({Name("a.wav"), "", ""})) << "the proposed output goes while a name is missing";
    EXPECT_FALSE(ControlsEnabled());

    DropFiles({"b.wav"});
    EXPECT_EQ(Names(), QStringList({Name("a.wav"), Name("b.wav"), Name("a.stereo.wav")})) << "named after the left";
    EXPECT_TRUE(ControlsEnabled());

    DropFiles({"c.wav"});  // replaces the left name, never the right; the output follows it
    EXPECT_EQ(Names(), QStringList({Name("c.wav"), Name("b.wav"), Name("c.stereo.wav")}));
}

// A name that says its channel takes it, so takes dropped one file at a time
// never mix; the output is always named after the left channel.
TEST_F(DropTest, OneFileAtATimeGoesToTheChannelItsNameSays) {
    for (const QString take : {"P", "Q"}) WritePair(take + ".L.wav", take + ".R.wav");
    // Q.L.wav replaces P.L.wav and Q.R.wav replaces P.R.wav. A matching pair completed by separate
    // drops waits for the button; a combine would have emptied the names.
    for (const QString file : {"P.L.wav", "P.R.wav", "Q.L.wav", "Q.R.wav"}) DropFiles({file});
    EXPECT_EQ(Names(), QStringList({Name("Q.L.wav"), Name("Q.R.wav"), Name("Q.stereo.wav")}));

    // P.R.wav replaces the right name by its suffix; x.wav names no channel and, with both taken,
    // replaces the left one.
    for (const QString file : {"P.R.wav", "x.wav"}) DropFiles({file});
    EXPECT_EQ(Names(), QStringList({Name("x.wav"), Name("P.R.wav"), Name("x.stereo.wav")}));
    DropFiles({"P.r.wav"});  // the case-sensitive test: no channel of its own
    EXPECT_EQ(Names(), QStringList({Name("P.r.wav"), Name("P.R.wav"), Name("P.stereo.wav")}));
}

TEST_F(DropTest, MoreThanTwoFiles) {
    DropFiles({"a.wav"});
    DropFiles({"a.wav", "b.wav", "c.wav"});
    EXPECT_EQ(desktop.messages, QStringList{"Cannot combine more than 2 files!"});
    // The refusal covers the whole drop: none of its three files is taken, and the earlier name
    // stays.
    EXPECT_EQ(Names(), QStringList({Name("a.wav"), "", ""}));
    EXPECT_FALSE(ControlsEnabled());
}

// What the pair window cannot take, the batch window can: the message keeps
// its words and offers the way on, with what was dropped.
TEST_F(DropTest, DropsThePairWindowCannotTakeLeadToTheBatchWindow) {
    std::filesystem::create_directory(dir / "session");
    QStringList stems;
    for (const char* stem : {"mix.L.wav", "mix.R.wav", "mix.C.wav", "mix.LFE.wav", "mix.Ls.wav", "mix.Rs.wav"}) stems << stem;
    const struct {
        QStringList dropped;
        QString message;
    } cases[] = {
        {stems, "Cannot combine more than 2 files!"},
        {{"a.wav", "b.wav", "c.wav"}, "Cannot combine more than 2 files!"},
        {{"session"}, Name("session") + " is not a .wav file - aborting"},
        {{"a.wav", "session"}, Name("session") + " is not a .wav file - aborting"},
    };
    QSignalSpy asked(&form, &TForm1::BatchWindowAsked);
    for (const auto& [dropped, message] : cases) {
        SCOPED_TRACE(dropped.join(' ').toStdString());
        desktop.offers.clear();
        asked.clear();
        // Queued ahead, because the offer is answered while the drop is being handled; clearing
        // the offers and the spy above makes the counts below belong to this case alone.
        desktop.TakeOffer(true);
        DropFiles(dropped);
        ASSERT_EQ(desktop.offers.size(), 1u);
        EXPECT_EQ(desktop.offers[0].text, message);
        EXPECT_EQ(desktop.offers[0].offer.offer, "The batch window combines folders, stem sets and every pair in them.");
        EXPECT_EQ(desktop.offers[0].offer.keys, TForm1::BatchWindowKeys);
        ASSERT_EQ(asked.count(), 1);
        QStringList paths;
        for (const auto& file : dropped) paths << Name(file);
        // The first signal argument carries all dropped paths in drop order, not just the one the
        // message names: for a.wav with session, both.
        EXPECT_EQ(asked[0][0].toStringList(), paths);
        EXPECT_FALSE(asked[0][1].toBool()) << "to combine";
    }
    // A file of another kind has no way on.
    desktop.offers.clear();
    // The wording is the same as for a folder, but a folder comes with the offer and a text file
    // does not.
    DropFiles({"notes.txt"});
    EXPECT_TRUE(desktop.offers.empty());
    EXPECT_EQ(desktop.messages.back(), Name("notes.txt") + " is not a .wav file - aborting");
}

// Cameras and recorders write upper-case names; they are WAV files all the same.
TEST_F(DropTest, ACamerasUpperCaseWavIsTaken) {
    WritePair("ZOOM0002.WAV", "DSC_0001.WAV");
    DropFiles({"ZOOM0002.WAV"});
    DropFiles({"DSC_0001.WAV"});
    EXPECT_TRUE(desktop.messages.isEmpty()) << desktop.messages.join('\n').toStdString();
    EXPECT_EQ(Names(), QStringList({Name("ZOOM0002.WAV"), Name("DSC_0001.WAV"), Name("ZOOM0002.stereo.wav")}));
    DropFiles({"ZOOM0002.L.WAV", "ZOOM0002.R.WAV"});  // no pair: its suffixes are the window's exact ones
    EXPECT_EQ(Names(), QStringList({Name("ZOOM0002.L.WAV"), Name("ZOOM0002.R.WAV"), Name("ZOOM0002.stereo.wav")}));
    EXPECT_TRUE(ControlsEnabled());
}

TEST_F(DropTest, AnythingButLocalWavFilesIsRefusedByName) {
    // Fills both channels first, so that each refusal below can be seen to leave names and
    // controls alone.
    DropFiles({"a.wav", "b.wav"});
    const QStringList before = Names();
    const struct {
        QList<QUrl> dropped;
        QString message;
    } cases[] = {
        {{QUrl::fromLocalFile(Name("x.aiff"))}, Name("x.aiff") + " is not a .wav file - aborting"},
        {{QUrl("https://example.org/song.L.wav")}, "https://example.org/song.L.wav is not a .wav file - aborting"},
        {{QUrl::fromLocalFile(Name("a.txt")), QUrl::fromLocalFile(Name("b.doc"))},
         Name("a.txt") + " is not a .wav file - aborting"},
        {{QUrl::fromLocalFile(Name("ok.wav")), QUrl::fromLocalFile(Name("b.doc"))},
         Name("b.doc") + " is not a .wav file - aborting"},
    };
    // The message names the first file that does not fit: a.txt when b.doc is wrong too, b.doc
    // when ok.wav comes before it. That good file is not taken either.
    for (const auto& [dropped, message] : cases) {
        desktop.messages.clear();
        Drop(dropped);
        EXPECT_EQ(desktop.messages, QStringList{message});
        EXPECT_EQ(Names(), before);
        EXPECT_TRUE(ControlsEnabled());
    }
}

TEST_F(DropTest, PairThatFailsACheckKeepsItsNames) {
    WriteBytes(dir / "song.L.wav", MonoPcm("L0L1"));
    // Four samples against the left channel's two. The suffixes make a pair, so a combine is tried
    // at once and refused on the data sizes.
    WriteBytes(dir / "song.R.wav", MonoPcm("R0R1R2R3"));
    DropFiles({"song.L.wav", "song.R.wav"});
    EXPECT_EQ(desktop.messages, QStringList{QString::fromUtf8(messages::DifferentDataSizes.data())});
    EXPECT_EQ(Names(), QStringList({Name("song.L.wav"), Name("song.R.wav"), Name("song.stereo.wav")}));
    // A refused check enables the controls for another try, unlike a file that cannot be opened,
    // as in the next test.
    EXPECT_TRUE(ControlsEnabled());
    EXPECT_EQ(form.ProgressLabel.text(), "error");
}

TEST_F(DropTest, PairThatCannotBeOpenedReportsAndKeepsTheControlsAsTheyWere) {
    // Pairing goes by name, so a folder called folder.L.wav gets as far as being opened and fails
    // there.
    std::filesystem::create_directory(dir / "folder.L.wav");
    WriteBytes(dir / "folder.R.wav", MonoPcm("R0R1"));
    DropFiles({"folder.L.wav", "folder.R.wav"});
    EXPECT_EQ(desktop.errors, QStringList{"Cannot open file " + Name("folder.L.wav") + ": Is a directory."});
    EXPECT_EQ(Names(), QStringList({Name("folder.L.wav"), Name("folder.R.wav"), Name("folder.stereo.wav")}));
    EXPECT_FALSE(ControlsEnabled());
    EXPECT_EQ(form.ProgressLabel.text(), "starting...");
}

TEST_F(DropTest, ExistingOutputAsksBeforeAnythingIsWritten) {
    WritePair("x.L.wav", "x.R.wav");
    WriteBytes(dir / "x.stereo.wav", "older");
    desktop.Answer(std::nullopt);
    // With .stereo replaced, the output proposed for x.stereo.wav is that same existing file. No
    // dialog comes up, since the question is asked when a combine starts, and the queued answer
    // waits for the next drop.
    DropFiles({"x.stereo.wav", "x.R.wav"});  // no pair: names only
    EXPECT_EQ(Names()[2], Name("x.stereo.wav"));
    EXPECT_TRUE(desktop.dialogsShown.empty());

    DropFiles({"x.L.wav", "x.R.wav"});
    ASSERT_EQ(desktop.dialogsShown.size(), 1u);
    EXPECT_EQ(desktop.dialogsShown[0].fileName, Name("x.stereo.wav"));
    // The empty answer cancels the dialog, so the older file keeps its bytes and the controls are
    // enabled.
    EXPECT_EQ(Bytes("x.stereo.wav"), "older");
    EXPECT_TRUE(ControlsEnabled());
}

}  // namespace
}  // namespace twinlace::test
