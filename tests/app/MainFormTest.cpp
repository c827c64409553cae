/*
 * Checks the window in its starting state, then how it responds to keys, mouse clicks and being
 * closed. The TEST_F cases each get a fresh window and scripted desktop from the fixture, so no
 * file name or recorded dialog carries over from one to the next; the two plain TEST cases need no
 * window. Where a dialog is expected to be accepted or cancelled, its answer is queued before the
 * key or click, because the desktop replies within that same call. The test can then compare the
 * three names, or whatever the desktop recorded, straight away.
 */
#include "BuildSettings.h"
#include "ErrorReport.h"
#include "FormFixture.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>

#include <algorithm>
#include <set>

namespace twinlace::test {
namespace {

using MainFormTest = FormFixture;

// Shared by the controls that have no hint of their own, so the tip about dragging appears over
// most of the window.
const QString WindowHint =
    "Easy way: drag a pair of files on here, naming convention: filename.L.wav and filename.R.wav";

TEST_F(MainFormTest, StartState) {
    EXPECT_EQ(form.windowTitle(), "Twinlace v0.1");
    EXPECT_EQ(form.size(), QSize(340, 86));
    // Equal minimum and maximum sizes keep the user from resizing the window, which the fixed
    // coordinates below rely on.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A normal window, so it shows in the task bar and in Alt+Tab.
    EXPECT_EQ(form.windowType(), Qt::Window);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Qt delivers drag and drop events only to widgets that accept drops.
    EXPECT_TRUE(form.acceptDrops());

    // Each geometry is x, y, width, height. The left edit, for instance, starts at 46 and is 267
    // wide, so its last pixel column is 312, and the open button at 316 stays clear of it.
    const struct {
        QWidget* control;
        QRect geometry;
        QString hint;
    } controls[] = {
        {&form.UpDown1, {0, 6, 16, 33}, "Swap channels"},
        {&form.LeftChannelFilenameEdit, {46, 2, 267, 21}, WindowHint},
        {&form.RightChannelFilenameEdit, {46, 22, 267, 21}, WindowHint},
        {&form.LeftOpenButton, {316, 4, 20, 18}, WindowHint},
        {&form.RightOpenButton, {316, 23, 20, 18}, WindowHint},
        {&form.SpeedButton1, {317, 44, 22, 20}, "What does this program do?"},
        {&form.OutputFilenameEdit, {0, 64, 281, 21}, WindowHint},
        {&form.CombineButton, {285, 66, 55, 20}, WindowHint},
    };
    for (const auto& [control, geometry, hint] : controls) {
        EXPECT_EQ(control->geometry(), geometry) << control->metaObject()->className();
        EXPECT_EQ(control->toolTip(), hint);
    }

    // Labels are pinned by their top left corner only, since their width follows the font in use.
    // The link shows its address without the scheme: section 1 of a split at "://" is all that
    // follows it.
    const struct {
        QLabel* label;
        QPoint topLeft;
        QString text;
    } labels[] = {
        {&form.Label1, {24, 6}, "Left"},
        {&form.Label2, {17, 26}, "Right"},
        {&form.Label4, {0, 48}, "Output Filename:"},
        {&form.ProgressLabel, {112, 48}, "waiting..."},
        {&form.Label3, {212, 48}, QString::fromUtf8(HomePage).section("://", 1)},
    };
    for (const auto& [label, topLeft, text] : labels) {
        EXPECT_EQ(label->pos(), topLeft) << text.toStdString();
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(label->size(), label->sizeHint()) << "sizes itself to its text";
    }
    // Nothing is clipped by its neighbour, whatever font stood in.
    EXPECT_LT(form.Label1.geometry().right(), form.LeftChannelFilenameEdit.x());
    // QRect::right() is the last column inside the rectangle, not the one after it, so "less than"
    // allows a label to touch its neighbour but not to overlap it. With the edit at x = 46, the
    // label may end at 45 at the latest.
    EXPECT_LT(form.Label2.geometry().right(), form.RightChannelFilenameEdit.x());
    EXPECT_LT(form.Label4.geometry().right(), form.ProgressLabel.x());
    EXPECT_LT(form.Label3.geometry().right(), form.SpeedButton1.x());

    const struct {
        QLineEdit* edit;
        QColor colour;
    } edits[] = {
        {&form.LeftChannelFilenameEdit, {0, 128, 128}},
        {&form.RightChannelFilenameEdit, {128, 0, 128}},
        {&form.OutputFilenameEdit, {0, 0, 128}},
    };
    for (const auto& [edit, colour] : edits) {
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_EQ(edit->palette().color(QPalette::Text), colour);
        EXPECT_EQ(edit->cursor().shape(), Qt::ArrowCursor);
    }

    for (const auto* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(form.rect().contains(child->geometry())) << child->metaObject()->className() << " lies inside";

    // Screen readers hear what each edit holds.
    EXPECT_EQ(form.Label1.buddy(), &form.LeftChannelFilenameEdit);
    EXPECT_EQ(form.Label2.buddy(), &form.RightChannelFilenameEdit);
    EXPECT_EQ(form.Label4.buddy(), &form.OutputFilenameEdit);
    EXPECT_EQ(form.LeftChannelFilenameEdit.accessibleName(), "Left channel file");
    EXPECT_EQ(form.OutputFilenameEdit.accessibleName(), "Output file");
    EXPECT_EQ(form.SpeedButton1.accessibleName(), "What does this program do?");

    // No names are chosen yet, so there is nothing to combine or to swap.
    EXPECT_FALSE(form.CombineButton.isEnabled());
    EXPECT_FALSE(form.UpDown1.isEnabled());
    EXPECT_EQ(form.CombineButton.text(), "Combine!");
    EXPECT_EQ(StatusColour(), QColor(0, 128, 0));
    EXPECT_EQ(form.Label3.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(form.Label3.font().underline());
    EXPECT_EQ(form.Label3.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(form.SpeedButton1.autoRaise());
    // The arrows start at 100, well inside their range, so that both directions work at once. The
    // swap test below counts its clicks from this value.
    EXPECT_EQ(form.UpDown1.Position(), 100);
}

TEST_F(MainFormTest, TabPassesOverEverythingButTheEditsAndTheCombineButton) {
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Notes the focused widget before each Tab, so four rounds record four widgets but leave the
    // focus one step further on. The next call starts from there, not from the first edit.
    const auto cycle = [&] {
        std::vector<QWidget*> visited;
        for (int i = 0; i < 4; ++i) {
            visited.push_back(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return visited;
    };
    // Three edits and then the left one again: the disabled button is skipped. The fourth Tab has
    // by now moved the focus to the right edit.
    EXPECT_EQ(cycle(), (std::vector<QWidget*>{&form.LeftChannelFilenameEdit, &form.RightChannelFilenameEdit,
                                              &form.OutputFilenameEdit, &form.LeftChannelFilenameEdit}));
    // Enabled by hand, because no names have been chosen. The second cycle therefore starts at the
    // right edit and shows the button's place in the order, between the right edit and the output
    // edit.
    form.CombineButton.setEnabled(true);
    EXPECT_EQ(cycle(), (std::vector<QWidget*>{&form.RightChannelFilenameEdit, &form.CombineButton,
                                              &form.OutputFilenameEdit, &form.LeftChannelFilenameEdit}));
}

// Every command has a key, and none of them changes a text on its own.
TEST_F(MainFormTest, KeysReachEveryCommand) {
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Call this only after a dialog has opened, as back() on an empty vector is undefined.
    const auto lastDialog = [&] { return desktop.dialogsShown.back().kind; };

    desktop.Answer("/music/a.L.wav");
    QTest::keyClick(&form.LeftChannelFilenameEdit, Qt::Key_Return);
    desktop.Answer("/music/a.R.wav");
    QTest::keyClick(&form.RightChannelFilenameEdit, Qt::Key_Space);
    EXPECT_EQ(Names(), QStringList({"/music/a.L.wav", "/music/a.R.wav", "/music/a.stereo.wav"}));
    // A cancelled dialog is still recorded, so the count rises to three while the names stay as
    // they were.
    desktop.Answer(std::nullopt);
    QTest::keyClick(&form.LeftChannelFilenameEdit, Qt::Key_F4);
    EXPECT_EQ(desktop.dialogsShown.size(), 3u);
    QTest::keyClick(&form.LeftChannelFilenameEdit, Qt::Key_X);  // a key that asks for nothing opens nothing
    EXPECT_EQ(desktop.dialogsShown.size(), 3u);

    desktop.Answer("/music/b.L.wav");
    // Sent to the output edit on purpose: the shortcuts for the left and right files work wherever
    // the focus is.
    QTest::keyClick(&form.OutputFilenameEdit, Qt::Key_1, Qt::ControlModifier);
    desktop.Answer("/music/b.R.wav");
    QTest::keyClick(&form.OutputFilenameEdit, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(lastDialog(), TFileDialog::TKind::Open);
    EXPECT_EQ(Names(), QStringList({"/music/b.L.wav", "/music/b.R.wav", "/music/b.stereo.wav"}));

    // Only the first two names trade places here. Both b.L.wav and b.R.wav lead to b.stereo.wav,
    // so the proposed output looks unchanged.
    QTest::keyClick(&form.LeftChannelFilenameEdit, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Names(), QStringList({"/music/b.R.wav", "/music/b.L.wav", "/music/b.stereo.wav"}));
    QTest::keyClick(&form.LeftChannelFilenameEdit, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Names(), QStringList({"/music/b.L.wav", "/music/b.R.wav", "/music/b.stereo.wav"}));

    // From here on the output name is the user's own and no longer a proposal, which decides what
    // happens when another left file is chosen below.
    desktop.Answer("/elsewhere/mix.wav");
    QTest::keyClick(&form.OutputFilenameEdit, Qt::Key_Return);
    EXPECT_EQ(lastDialog(), TFileDialog::TKind::Save);
    EXPECT_EQ(desktop.dialogsShown.back().fileName, "/music/b.stereo.wav") << "opens at the proposed name";
    desktop.Answer(std::nullopt);
    QTest::mouseDClick(&form.OutputFilenameEdit, Qt::LeftButton);
    EXPECT_EQ(desktop.dialogsShown.back().fileName, "/elsewhere/mix.wav");
    desktop.Answer("/music/c.L.wav");
    QTest::keyClick(&form.LeftChannelFilenameEdit, Qt::Key_Enter);
    EXPECT_EQ(Names(), QStringList({"/music/c.L.wav", "/music/b.R.wav", "/elsewhere/mix.wav"})) << "a chosen name stays";

    QTest::keyClick(&form.LeftChannelFilenameEdit, Qt::Key_F1);
    EXPECT_EQ(desktop.messages.size(), 1);
    EXPECT_TRUE(desktop.messages[0].startsWith("What does Twinlace do?"));
}

TEST_F(MainFormTest, OpenButtonsEnableOnceBothNamesAreSet) {
    desktop.Answer(std::nullopt);
    QTest::mouseClick(&form.LeftOpenButton, Qt::LeftButton);
    EXPECT_EQ(Names(), QStringList({"", "", ""}));
    EXPECT_FALSE(ControlsEnabled());

    // One name is not enough: the controls stay disabled until the other channel has a file too.
    desktop.Answer("/music/a.wav");
    QTest::mouseClick(&form.LeftOpenButton, Qt::LeftButton);
    EXPECT_FALSE(ControlsEnabled());

    desktop.Answer("/music/a.wav");  // the same file for both channels
    QTest::mouseClick(&form.RightOpenButton, Qt::LeftButton);
    EXPECT_EQ(Names(), QStringList({"/music/a.wav", "/music/a.wav", "/music/a.stereo.wav"}));
    EXPECT_TRUE(ControlsEnabled());

    desktop.Answer(std::nullopt);  // a cancel disables nothing
    QTest::mouseClick(&form.RightOpenButton, Qt::LeftButton);
    EXPECT_TRUE(ControlsEnabled());

    // Cancelled dialogs count as well: cancel, left, right, cancel. Index 2 is the right channel's
    // dialog, recorded before it was answered, so its name is the one chosen for the left channel.
    ASSERT_EQ(desktop.dialogsShown.size(), 4u);
    EXPECT_EQ(desktop.dialogsShown[0].kind, TFileDialog::TKind::Open);
    EXPECT_EQ(desktop.dialogsShown[0].filter, "WAV files (*.wav)");
    EXPECT_EQ(desktop.dialogsShown[2].fileName, "/music/a.wav") << "opens where the last choice was made";
}

// Each swap proposes the output anew from the new left channel.
TEST_F(MainFormTest, ArrowsSwapUntilTheRangeEnds) {
    form.LeftChannelFilenameEdit.setText("left.wav");
    form.RightChannelFilenameEdit.setText("right.wav");
    form.OutputFilenameEdit.setText("left.stereo.wav");
    // The arrows start disabled, and a disabled button ignores clicks.
    form.UpDown1.setEnabled(true);
    const auto press = [](QToolButton& arrow) { QTest::mouseClick(&arrow, Qt::LeftButton); };
    const QStringList straight{"left.wav", "right.wav", "left.stereo.wav"};
    const QStringList swapped{"right.wav", "left.wav", "right.stereo.wav"};

    press(form.UpDown1.UpButton());
    EXPECT_EQ(Names(), swapped);
    press(form.UpDown1.DownButton());
    EXPECT_EQ(Names(), straight);

    // The position is back at 100, so 899 steps lead to 999, one below the top. An odd number of
    // swaps leaves the names swapped, and the next press reaches 1000 and puts them straight
    // again.
    for (int i = 0; i < 899; ++i) form.UpDown1.UpButton().click();  // an odd number of swaps
    EXPECT_EQ(Names(), swapped);
    press(form.UpDown1.UpButton());
    EXPECT_EQ(form.UpDown1.Position(), 1000);
    EXPECT_EQ(Names(), straight);
    // At the top the position cannot change, so no swap may happen either. The press down that
    // follows goes to 999 and swaps as usual.
    press(form.UpDown1.UpButton());
    EXPECT_EQ(Names(), straight) << "no step beyond the top";
    press(form.UpDown1.DownButton());
    EXPECT_EQ(Names(), swapped);
    EXPECT_TRUE(form.UpDown1.UpButton().autoRepeat());
}

TEST_F(MainFormTest, HelpText) {
    QTest::mouseClick(&form.SpeedButton1, Qt::LeftButton);
    // Joined with line breaks, one empty entry makes one blank line and two in a row make two.
    // Comparing the whole list also proves that just one message was shown.
    const QStringList expected{
        "What does Twinlace do?", "",
        "Twinlace takes two mono WAV files and interleaves them into one stereo WAV file.", "",
        "Folders, stem sets (5.1, 7.1.4, ambisonics, a recorder's tracks) and splitting interleaved files into mono "
        "files: the batch window (Ctrl+B).", "", "",
        "Where can I download the latest version?", "", QString::fromUtf8(HomePage), "", "",
        "Who can I complain to?", "", QString::fromUtf8(ContactEmail), "", "",
        "Is this software free?", "", "Yes, this software is free to use."};
    EXPECT_EQ(desktop.messages, QStringList{expected.join('\n')});
}

TEST_F(MainFormTest, LinkOpensTheHomePage) {
    QTest::mouseClick(&form.Label3, Qt::LeftButton);
    ASSERT_EQ(desktop.openedUrls.size(), 1u);
    EXPECT_EQ(desktop.openedUrls[0], QUrl(QString::fromUtf8(HomePage)));
}

TEST_F(MainFormTest, ClosingTheWindowSaysSo) {
    // The spy has to be connected before the window closes, or it would miss the signal.
    QSignalSpy closed(&form, &TForm1::Closed);
    form.close();
    EXPECT_EQ(closed.count(), 1);
}

TEST(WithFullStop, AddedAfterLettersDigitsAndBackslashesOnly) {
    // Text that ends in a slash of either kind gets a full stop too. Closing punctuation, a
    // bracket, a trailing space and an empty text are left alone, so "done." does not become
    // "done..".
    const std::pair<QString, QString> cases[] = {
        {"Cannot open file /a/b.wav", "Cannot open file /a/b.wav."},
        {"code 7", "code 7."},
        {"C:\\", "C:\\."},
        {"done.", "done."},
        {"stop!", "stop!"},
        {"(note)", "(note)"},
        {"trailing ", "trailing "},
        {"", ""},
        {"slash/", "slash/."},
    };
    for (const auto& [message, shown] : cases) EXPECT_EQ(WithFullStop(message), shown) << message.toStdString();
}

// The window's icon comes as PNGs, which Qt reads without an image plugin.
// At any scale a glyph is drawn pixel for pixel: each of its colours is one of
// the glyph's own, never a blend that smoothing would make.
TEST_F(MainFormTest, GlyphsStaySharpAtEveryScale) {
    // Collects the distinct pixel values, alpha included. The set keeps them sorted, which
    // std::includes needs below.
    const auto colours = [](const QPixmap& pixmap) {
        std::set<QRgb> found;
        const QImage image = pixmap.toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) found.insert(image.pixel(x, y));
        return found;
    };
    for (QToolButton* button : {&form.LeftOpenButton, &form.SpeedButton1}) {
        for (const auto mode : {QIcon::Normal, QIcon::Disabled}) {
            // Taken anew for each mode, since a disabled icon may be drawn in other colours than a
            // normal one.
            const std::set<QRgb> own = colours(button->icon().pixmap(QSize(16, 16), 1.0, mode));
            for (const double scale : {1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
                const QPixmap drawn = button->icon().pixmap(QSize(16, 16), scale, mode);
                // At 1.25 the 16 pixel glyph becomes 20 pixels wide, a size where whole pixels
                // cannot all be doubled evenly and smoothing would show.
                EXPECT_EQ(drawn.size(), QSize(16, 16) * scale) << scale;
                const std::set<QRgb> shown = colours(drawn);
                EXPECT_TRUE(std::includes(own.begin(), own.end(), shown.begin(), shown.end()))
                    << button->accessibleName().toStdString() << " at " << scale << ": " << shown.size()
                    << " colours, the glyph has " << own.size();
            }
        }
    }
}

TEST(WindowIcon, EverySizeIsAPng) {
    // An image that cannot be loaded is null and has size 0 by 0, so a missing resource fails here
    // as well.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(QStringLiteral(":/icons/twinlace-%1.png").arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
}

}  // namespace
}  // namespace twinlace::test
