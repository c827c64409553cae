#include "FileSizeLimit.h"
#include "FormFixture.h"

#include <twinlace/Messages.h>

#include <QSignalSpy>

#include <algorithm>
#include <filesystem>

namespace twinlace::test {
namespace {

class CombineTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        WritePair("song.L.wav", "song.R.wav");
    }

    // Names as the open buttons and a drop would leave them, controls enabled.
    void SetNames(const QString& left, const QString& right, const QString& output) {
        form.LeftChannelFilenameEdit.setText(left.isEmpty() ? left : Name(left));
        form.RightChannelFilenameEdit.setText(right.isEmpty() ? right : Name(right));
        form.OutputFilenameEdit.setText(output.isEmpty() ? output : Name(output));
        form.CombineButton.setEnabled(true);
        form.UpDown1.setEnabled(true);
    }

    void Press() {
        QTest::mouseClick(&form.CombineButton, Qt::LeftButton);
        WaitForCombine();
    }
};

TEST_F(CombineTest, WritesTheFileShowingEachStage) {
    SetNames("song.L.wav", "song.R.wav", "song.stereo.wav");
    Press();
    EXPECT_EQ(Bytes("song.stereo.wav").substr(44), "L0R0L1R1");
    EXPECT_EQ(paints.painted, QStringList({"processing...", "processing [0%]...", "done - waiting..."}));
    EXPECT_EQ(form.ProgressLabel.text(), "done - waiting...");
    EXPECT_EQ(StatusColour(), TForm1::Green);
    EXPECT_EQ(Names(), QStringList({"", "", ""}));
    EXPECT_TRUE(ControlsEnabled()) << "the button keeps its state";
    EXPECT_TRUE(desktop.messages.isEmpty());
    EXPECT_TRUE(desktop.errors.isEmpty());

    Press();  // nothing left to combine
    EXPECT_EQ(form.ProgressLabel.text(), "error");
    EXPECT_FALSE(form.CombineButton.isEnabled());
}

// The stereo file is written first; then the message box says the channels are out of step.
TEST_F(CombineTest, TimecodesOutOfStepAreShownAfterTheCombine) {
    const auto withBext = [](std::uint64_t timeReference, const std::string& samples) {
        const std::string bext = std::string(338, ' ') + Le32(static_cast<std::uint32_t>(timeReference)) + Le32(0) +
                                 Le16(1) + std::string(254, '\0');
        return RiffWave(Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16)) + Chunk("bext", bext) + Chunk("data", samples));
    };
    WriteBytes(dir / "take.L.wav", withBext(48000, "L0L1"));
    WriteBytes(dir / "take.R.wav", withBext(96000, "R0R1"));
    SetNames("take.L.wav", "take.R.wav", "take.stereo.wav");
    Press();
    EXPECT_TRUE(Bytes("take.stereo.wav").ends_with("data" + Le32(8) + "L0R0L1R1"));
    EXPECT_EQ(form.ProgressLabel.text(), "done - waiting...");
    EXPECT_EQ(desktop.messages, QStringList({"Left and Right have different timecodes (Left 00:00:01.000, Right "
                                             "00:00:02.000, Right is 48000 samples later) - the stereo file keeps the left one"}));
}

TEST_F(CombineTest, ReturnAndEnterPressAFocusedCombineButton) {
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        std::filesystem::remove(dir / "song.stereo.wav");
        SetNames("song.L.wav", "song.R.wav", "song.stereo.wav");
        form.CombineButton.setFocus();
        QTest::keyClick(&form.CombineButton, key);
        WaitForCombine();
        EXPECT_EQ(Bytes("song.stereo.wav").substr(44), "L0R0L1R1");
    }
}

// While the writer runs the window refuses every command and drop; closing it
// stops the writer, which leaves nothing behind, and then the window closes.
TEST_F(CombineTest, ClosingDuringACombineStopsItFirst) {
    for (const char* name : {"big.L.wav", "big.R.wav"}) {
        const std::uint32_t bytes = 1u << 30;  // long enough to be still running, quick to make: sparse
        WriteSparse(dir / name, MonoPcmHeader(bytes), 44 + std::uint64_t{bytes}, "");
    }
    WriteBytes(dir / "big.stereo.wav", "older");
    const std::string before = dir.Listing();
    SetNames("big.L.wav", "big.R.wav", "big.stereo.wav");
    desktop.Answer(Name("big.stereo.wav"));  // replace it
    QSignalSpy closed(&form, &TForm1::Closed);

    QTest::mouseClick(&form.CombineButton, Qt::LeftButton);
    ASSERT_TRUE(form.IsCombining());
    QTest::mouseClick(&form.LeftOpenButton, Qt::LeftButton);
    QTest::mouseClick(&form.SpeedButton1, Qt::LeftButton);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Name("song.L.wav"))});
    QDragEnterEvent enter(QPoint(170, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(desktop.dialogsShown.size(), 1u) << "only the save dialog";
    EXPECT_TRUE(desktop.messages.isEmpty());

    form.close();
    EXPECT_TRUE(form.isVisible()) << "it waits for the writer";
    EXPECT_EQ(form.ProgressLabel.text(), "stopping...") << "at once";
    QCoreApplication::processEvents();  // progress queued meanwhile does not hide it
    EXPECT_EQ(form.ProgressLabel.text(), "stopping...");
    WaitForCombine();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(dir.Listing(), before);
    EXPECT_EQ(Bytes("big.stereo.wav"), "older");
    EXPECT_TRUE(desktop.errors.isEmpty());
}

// What a combine refuses looks refused while it runs; then each command is as it was.
TEST_F(CombineTest, CommandsShowDisabledWhileCombining) {
    for (const char* name : {"big.L.wav", "big.R.wav"}) {
        const std::uint32_t bytes = 1u << 28;
        WriteSparse(dir / name, MonoPcmHeader(bytes), 44 + std::uint64_t{bytes}, "");
    }
    SetNames("big.L.wav", "big.R.wav", "big.stereo.wav");
    QWidget* const commands[] = {&form.LeftOpenButton, &form.RightOpenButton, &form.UpDown1, &form.SpeedButton1,
                                 &form.Label3, &form.CombineButton};
    QTest::mouseClick(&form.CombineButton, Qt::LeftButton);
    ASSERT_TRUE(form.IsCombining());
    for (QWidget* command : commands) EXPECT_FALSE(command->isEnabled()) << command->accessibleName().toStdString();
    // The link shows disabled as the others do, in the palette's disabled text.
    EXPECT_NE(form.Label3.palette().color(QPalette::WindowText), TForm1::Blue);
    EXPECT_EQ(form.Label3.palette().color(QPalette::WindowText),
              form.Label4.palette().color(QPalette::Disabled, QPalette::WindowText));
    WaitForCombine();
    EXPECT_EQ(form.Label3.palette().color(QPalette::WindowText), TForm1::Blue);
    for (QWidget* command : {&form.LeftOpenButton, &form.RightOpenButton, &form.SpeedButton1})
        EXPECT_TRUE(command->isEnabled()) << command->accessibleName().toStdString();
    EXPECT_TRUE(form.Label3.isEnabled());
    EXPECT_EQ(form.ProgressLabel.text(), "done - waiting...");
}

TEST_F(CombineTest, ProgressOfALongerFileIsPaintedAsItGoes) {
    WriteBytes(dir / "long.L.wav", MonoPcm(std::string(2 * 400'000, 'l')));
    WriteBytes(dir / "long.R.wav", MonoPcm(std::string(2 * 400'000, 'r')));
    SetNames("long.L.wav", "long.R.wav", "long.stereo.wav");
    Press();
    ASSERT_EQ(paints.painted.size(), 1 + 101 + 1) << paints.painted.join(' ').toStdString();
    EXPECT_EQ(paints.painted[1], "processing [0%]...");
    EXPECT_EQ(paints.painted[51], "processing [50%]...");
    EXPECT_EQ(paints.painted[101], "processing [100%]...");
    EXPECT_GE(paints.narrowestGap, 4) << "the status never runs into the link";
    EXPECT_EQ(form.ProgressLabel.text(), "done - waiting...");
}

// Names chosen with the open buttons leave the output empty: the drop's name is proposed.
TEST_F(CombineTest, NoOutputNameProposesOneFromTheLeftChannel) {
    SetNames("song.L.wav", "song.R.wav", "");
    Press();
    EXPECT_EQ(Bytes("song.stereo.wav").substr(44), "L0R0L1R1");
    EXPECT_EQ(form.ProgressLabel.text(), "done - waiting...");

    // As with a name that was there: an existing file brings up the save dialog.
    SetNames("song.L.wav", "song.R.wav", "");
    desktop.Answer(std::nullopt);
    Press();
    ASSERT_EQ(desktop.dialogsShown.size(), 1u);
    EXPECT_EQ(desktop.dialogsShown[0].fileName, Name("song.stereo.wav"));
    EXPECT_EQ(Names(), QStringList({Name("song.L.wav"), Name("song.R.wav"), Name("song.stereo.wav")}));
    EXPECT_EQ(form.ProgressLabel.text(), "error");
}

// A name the program proposed for a refused pair does not stay for files
// chosen with the open buttons: the output follows the left channel. A name
// chosen in the save dialog stays.
TEST_F(CombineTest, TheProposedOutputNameFollowsTheButtons) {
    WriteBytes(dir / "rate48.L.wav", MonoPcm("L0L1"));
    WriteBytes(dir / "rate48.R.wav", MonoPcm("R0R1", 16, 44100));
    DropFiles({"rate48.L.wav", "rate48.R.wav"});
    ASSERT_EQ(Names(), QStringList({Name("rate48.L.wav"), Name("rate48.R.wav"), Name("rate48.stereo.wav")}));

    desktop.Answer(Name("song.L.wav"));
    QTest::mouseClick(&form.LeftOpenButton, Qt::LeftButton);
    EXPECT_EQ(form.OutputFilenameEdit.text(), Name("song.stereo.wav"));
    desktop.Answer(Name("song.R.wav"));
    QTest::mouseClick(&form.RightOpenButton, Qt::LeftButton);
    Press();
    EXPECT_EQ(Bytes("song.stereo.wav").substr(44), "L0R0L1R1");
    EXPECT_FALSE(std::filesystem::exists(dir / "rate48.stereo.wav"));

    // The save dialog's choice stays through a refusal and a new right channel.
    SetNames("song.L.wav", "rate48.R.wav", "song.stereo.wav");
    desktop.Answer(Name("mine.wav"));
    Press();
    EXPECT_EQ(desktop.messages.back(), QString::fromUtf8(messages::DifferentRates.data(), qsizetype(messages::DifferentRates.size())));
    desktop.Answer(Name("song.R.wav"));
    QTest::mouseClick(&form.RightOpenButton, Qt::LeftButton);
    EXPECT_EQ(Names(), QStringList({Name("song.L.wav"), Name("song.R.wav"), Name("mine.wav")}));
    Press();
    EXPECT_EQ(Bytes("mine.wav").substr(44), "L0R0L1R1");
}

// Return on the output edit chooses another name or folder in the save
// dialog, which asks about a file there itself: the combine asks no more.
TEST_F(CombineTest, TheOutputCanBePutElsewhereBeforeTheCombine) {
    std::filesystem::create_directory(dir / "masters");
    WriteBytes(dir / "masters" / "song.wav", "older");
    SetNames("song.L.wav", "song.R.wav", "song.stereo.wav");
    desktop.Answer(Name("masters/song.wav"));
    QTest::keyClick(&form.OutputFilenameEdit, Qt::Key_Return);
    Press();
    EXPECT_EQ(desktop.dialogsShown.size(), 1u);
    EXPECT_EQ(Bytes("masters/song.wav").substr(44), "L0R0L1R1");
    EXPECT_FALSE(std::filesystem::exists(dir / "song.stereo.wav"));
}

TEST_F(CombineTest, NoOutputNameAndAChannelMissingDisablesTheButton) {
    SetNames("song.L.wav", "", "");
    Press();
    EXPECT_EQ(form.ProgressLabel.text(), "error");
    EXPECT_EQ(StatusColour(), TForm1::Red);
    EXPECT_FALSE(form.CombineButton.isEnabled());
    EXPECT_TRUE(form.UpDown1.isEnabled());
}

TEST_F(CombineTest, ExistingOutputAsksForAName) {
    WriteBytes(dir / "song.stereo.wav", "older");
    SetNames("song.L.wav", "song.R.wav", "song.stereo.wav");

    desktop.Answer(std::nullopt);
    Press();
    ASSERT_EQ(desktop.dialogsShown.size(), 1u);
    EXPECT_EQ(desktop.dialogsShown[0].kind, TFileDialog::TKind::Save);
    EXPECT_EQ(desktop.dialogsShown[0].fileName, Name("song.stereo.wav"));
    EXPECT_EQ(desktop.dialogsShown[0].defaultExtension, "wav");
    EXPECT_EQ(form.ProgressLabel.text(), "error");
    EXPECT_EQ(Names(), QStringList({Name("song.L.wav"), Name("song.R.wav"), Name("song.stereo.wav")}));
    EXPECT_TRUE(ControlsEnabled());
    EXPECT_EQ(Bytes("song.stereo.wav"), "older");

    desktop.Answer(Name("other.wav"));
    Press();
    EXPECT_EQ(Bytes("other.wav").substr(44), "L0R0L1R1");
    EXPECT_EQ(Bytes("song.stereo.wav"), "older");
    EXPECT_EQ(form.ProgressLabel.text(), "done - waiting...");

    SetNames("song.L.wav", "song.R.wav", "song.stereo.wav");
    desktop.Answer(Name("song.stereo.wav"));  // the dialog's own question was answered yes
    Press();
    EXPECT_EQ(Bytes("song.stereo.wav").substr(44), "L0R0L1R1");
}

// A yes to replace a file serves the one combine it was given for. After a
// refused pair, another pair takes a name of its own, and the same output
// asks again; so does a yes given before the channels changed.
TEST_F(CombineTest, AYesToReplaceServesOneCombine) {
    WriteBytes(dir / "P.L.wav", MonoPcm("L0L1"));
    WriteBytes(dir / "P.R.wav", MonoPcm("R0R1", 16, 44100));
    WritePair("Q.L.wav", "Q.R.wav");
    WriteBytes(dir / "P.stereo.wav", "older");
    WriteBytes(dir / "mine.wav", "older");
    const auto choose = [&](QToolButton& button, const QString& file) {
        desktop.Answer(Name(file));
        QTest::mouseClick(&button, Qt::LeftButton);
    };
    const auto saveDialogs = [&] {
        return std::count_if(desktop.dialogsShown.begin(), desktop.dialogsShown.end(),
                             [](const TFileDialog& dialog) { return dialog.kind == TFileDialog::TKind::Save; });
    };
    const QString rates = QString::fromUtf8(messages::DifferentRates.data(), qsizetype(messages::DifferentRates.size()));

    choose(form.LeftOpenButton, "P.L.wav");
    choose(form.RightOpenButton, "P.R.wav");
    desktop.Answer(Name("P.stereo.wav"));  // Save, then yes to replace
    Press();
    ASSERT_EQ(saveDialogs(), 1);
    EXPECT_EQ(desktop.dialogsShown.back().title, "P.stereo.wav exists: replace it or choose another name");
    EXPECT_EQ(desktop.messages, QStringList{rates});
    choose(form.LeftOpenButton, "Q.L.wav");
    choose(form.RightOpenButton, "Q.R.wav");
    EXPECT_EQ(Names()[2], Name("Q.stereo.wav"));
    Press();
    EXPECT_EQ(Bytes("Q.stereo.wav").substr(44), "L0R0L1R1");
    EXPECT_EQ(Bytes("P.stereo.wav"), "older");
    EXPECT_EQ(saveDialogs(), 1) << "Q.stereo.wav did not exist";

    // A name picked elsewhere in the dialog stays, and asks again.
    choose(form.LeftOpenButton, "P.L.wav");
    choose(form.RightOpenButton, "P.R.wav");
    desktop.Answer(Name("mine.wav"));
    Press();
    EXPECT_EQ(desktop.messages.back(), rates);
    choose(form.RightOpenButton, "Q.R.wav");
    EXPECT_EQ(Names()[2], Name("mine.wav"));
    desktop.Answer(std::nullopt);
    Press();
    EXPECT_EQ(saveDialogs(), 3);
    EXPECT_EQ(Bytes("mine.wav"), "older");
    EXPECT_EQ(form.ProgressLabel.text(), "error");

    // A yes given with Return on the output name, then a new channel: asks again.
    desktop.Answer(Name("mine.wav"));
    QTest::keyClick(&form.OutputFilenameEdit, Qt::Key_Return);
    choose(form.LeftOpenButton, "Q.L.wav");
    desktop.Answer(std::nullopt);
    Press();
    EXPECT_EQ(saveDialogs(), 5);
    EXPECT_EQ(Bytes("mine.wav"), "older");
}

// Another program may write at the output's name after the user has chosen
// it: that file was never asked about, so the window asks before it goes.
TEST_F(CombineTest, AFileThatAppearsAfterTheQuestionIsAskedAbout) {
    WriteBytes(dir / "song.stereo.wav", "older");
    SetNames("song.L.wav", "song.R.wav", "song.stereo.wav");
    desktop.Answer(Name("other.wav"));  // asked of song.stereo.wav; other.wav is not there
    desktop.AfterNextChoice([&] { WriteBytes(dir / "other.wav", "theirs"); });
    desktop.Answer(std::nullopt);  // asked of other.wav now: no
    Press();
    ASSERT_EQ(desktop.dialogsShown.size(), 2u);
    EXPECT_EQ(desktop.dialogsShown[1].fileName, Name("other.wav"));
    EXPECT_EQ(desktop.dialogsShown[1].title, "other.wav exists: replace it or choose another name");
    EXPECT_EQ(Bytes("other.wav"), "theirs");
    EXPECT_EQ(Bytes("song.stereo.wav"), "older");
    EXPECT_EQ(form.ProgressLabel.text(), "error");

    desktop.Answer(Name("other.wav"));  // asked again, and this time yes
    Press();
    EXPECT_EQ(Bytes("other.wav").substr(44), "L0R0L1R1");
    EXPECT_EQ(desktop.dialogsShown.size(), 3u);
}

// A stereo file given as a channel is refused in the pair window's words,
// with the batch window as the way on: it splits such files.
TEST_F(CombineTest, AChannelOfTwoChannelsLeadsToTheBatchWindow) {
    WriteBytes(dir / "mix.wav", RiffWave(Chunk("fmt ", FmtBody(1, 2, 48000, 4, 16)) + Chunk("data", "abcd")));
    QSignalSpy asked(&form, &TForm1::BatchWindowAsked);
    for (const bool take : {false, true}) {
        SetNames("song.L.wav", "mix.wav", "mix.stereo.wav");
        desktop.TakeOffer(take);
        Press();
        ASSERT_EQ(desktop.offers.size(), take ? 2u : 1u);
        EXPECT_EQ(desktop.offers.back().text, QString::fromUtf8(messages::RightNotMono.data()));
        EXPECT_EQ(desktop.offers.back().offer.offer, "The batch window splits interleaved files into mono files.");
        EXPECT_EQ(desktop.offers.back().offer.wayOn, "Open in the &batch window");
        EXPECT_EQ(desktop.offers.back().offer.keys, QKeySequence(Qt::CTRL | Qt::Key_B));
        EXPECT_EQ(form.ProgressLabel.text(), "error");
    }
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].toStringList(), QStringList{Name("mix.wav")}) << "the file to split";
    EXPECT_TRUE(asked[0][1].toBool()) << "to split";
    EXPECT_FALSE(std::filesystem::exists(dir / "mix.stereo.wav"));
}

TEST_F(CombineTest, RefusedPairKeepsItsNames) {
    WriteBytes(dir / "fast.R.wav", MonoPcm("R0R1", 16, 44100));
    const struct {
        QString right;
        QString output;
        std::string_view message;
    } cases[] = {
        {"fast.R.wav", "song.stereo.wav", messages::DifferentRates},
        {"song.R.wav", "song.R.wav", messages::OutputIsChannel},
    };
    for (const auto& [right, output, message] : cases) {
        desktop.messages.clear();
        SetNames("song.L.wav", right, output);
        if (std::filesystem::exists(dir / output.toStdString())) desktop.Answer(Name(output));
        const std::string before = Bytes(right);
        Press();
        EXPECT_EQ(desktop.messages, QStringList{QString::fromUtf8(message.data(), qsizetype(message.size()))});
        EXPECT_EQ(form.ProgressLabel.text(), "error");
        EXPECT_EQ(StatusColour(), TForm1::Red);
        EXPECT_EQ(Names(), QStringList({Name("song.L.wav"), Name(right), Name(output)}));
        EXPECT_EQ(Bytes(right), before);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "song.stereo.wav"));
}

TEST_F(CombineTest, ChannelFileThatCannotBeOpened) {
    SetNames("missing.L.wav", "song.R.wav", "song.stereo.wav");
    Press();
    EXPECT_EQ(desktop.errors, QStringList{"Cannot open file " + Name("missing.L.wav") + ": No such file or directory."});
    EXPECT_EQ(form.ProgressLabel.text(), "starting...");
    EXPECT_EQ(StatusColour(), TForm1::Red);
    EXPECT_EQ(Names(), QStringList({Name("missing.L.wav"), Name("song.R.wav"), Name("song.stereo.wav")}));
    EXPECT_FALSE(std::filesystem::exists(dir / "song.stereo.wav"));
}

TEST_F(CombineTest, FailedWriteIsNeverReportedAsDone) {
    SetNames("song.L.wav", "song.R.wav", "no-such-folder/song.stereo.wav");
    Press();
    ASSERT_EQ(desktop.errors.size(), 1);
    EXPECT_TRUE(desktop.errors[0].startsWith("Cannot create file " + Name("no-such-folder/song.stereo.wav")));
    EXPECT_EQ(form.ProgressLabel.text(), "error");
    EXPECT_EQ(StatusColour(), TForm1::Red);
    EXPECT_EQ(Names()[0], Name("song.L.wav")) << "the names stay for another try";
}

TEST_F(CombineTest, FullDiskKeepsTheOlderOutput) {
    WriteBytes(dir / "song.L.wav", MonoPcm(std::string(64 * 1024, 'l')));
    WriteBytes(dir / "song.R.wav", MonoPcm(std::string(64 * 1024, 'r')));
    WriteBytes(dir / "song.stereo.wav", "older");
    SetNames("song.L.wav", "song.R.wav", "song.stereo.wav");
    desktop.Answer(Name("song.stereo.wav"));
    {
        TFileSizeLimit fullDisk(16 * 1024);
        Press();
    }
    EXPECT_EQ(desktop.errors, QStringList{"Cannot write file " + Name("song.stereo.wav") + ": File too large."});
    EXPECT_EQ(Bytes("song.stereo.wav"), "older");
    EXPECT_EQ(dir.Listing(), "song.L.wav\nsong.R.wav\nsong.stereo.wav\n");
    EXPECT_EQ(form.ProgressLabel.text(), "error");
    EXPECT_EQ(Names()[2], Name("song.stereo.wav"));
}

}  // namespace
}  // namespace twinlace::test
