// What a screen reader finds in the window, through Qt's own accessibility
// interfaces: the objects AT-SPI and UI Automation are built from.
#include "FormFixture.h"
#include "ScreenReader.h"
#include "StatusLabel.h"

#include <twinlace/Messages.h>

#include <memory>

namespace twinlace::test {
namespace {

class AccessibilityTest : public FormFixture {
protected:
    // Listening before the window is shown, as a screen reader already running.
    void SetUp() override {
        reader_ = std::make_unique<TScreenReader>();
        FormFixture::SetUp();
    }
    void TearDown() override { reader_.reset(); }

    QStringList& Heard(QObject* object) { return reader_->textUpdates[object]; }
    static QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

private:
    std::unique_ptr<TScreenReader> reader_;
};

// Each control a screen reader can reach says what it is, what it does and
// its keys, in words of its own rather than the window's drag hint.
TEST_F(AccessibilityTest, EveryControlHasANameAndADescriptionOfItsOwn) {
    const struct {
        QWidget* control;
        QAccessible::Role role;
        QString name;
        QString description;
    } controls[] = {
        {&form.LeftChannelFilenameEdit, QAccessible::EditableText, "Left channel file",
         "The left channel's WAV file. Return, Space or F4 chooses it (Ctrl+1)"},
        {&form.RightChannelFilenameEdit, QAccessible::EditableText, "Right channel file",
         "The right channel's WAV file. Return, Space or F4 chooses it (Ctrl+2)"},
        {&form.OutputFilenameEdit, QAccessible::EditableText, "Output file",
         "The stereo WAV file to write. Return or a double click chooses another name or folder"},
        {&form.LeftOpenButton, QAccessible::Button, "Choose the left channel file",
         "Choose the left channel file (Ctrl+1)"},
        {&form.RightOpenButton, QAccessible::Button, "Choose the right channel file",
         "Choose the right channel file (Ctrl+2)"},
        {&form.UpDown1.UpButton(), QAccessible::Button, "Swap channels", "Swap the left and right channel files (Ctrl+Up)"},
        {&form.UpDown1.DownButton(), QAccessible::Button, "Swap channels",
         "Swap the left and right channel files (Ctrl+Down)"},
        {&form.CombineButton, QAccessible::Button, "Combine!",
         "Interleave the two channel files into the output file (Space or Return)"},
        {&form.SpeedButton1, QAccessible::Button, "What does this program do?", "Show what this program does (F1)"},
        {&form.Label3, QAccessible::Link, "Home page", "Open https://twinlace.org in the browser"},
        {&form.ProgressLabel, QAccessible::StatusBar, "Status", "What the window is doing"},
    };
    for (const auto& [control, role, name, description] : controls) {
        QAccessibleInterface* accessible = Of(control);
        ASSERT_NE(accessible, nullptr) << control->objectName().toStdString();
        EXPECT_EQ(accessible->role(), role) << name.toStdString();
        EXPECT_EQ(accessible->text(QAccessible::Name), name);
        EXPECT_EQ(accessible->text(QAccessible::Description), description) << name.toStdString();
    }
    // The link is pressed as a link is: it opens the home page.
    QAccessibleActionInterface* link = Of(&form.Label3)->actionInterface();
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->actionNames().contains(QAccessibleActionInterface::pressAction()));
    link->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(desktop.openedUrls.size(), 1u);
    EXPECT_EQ(desktop.openedUrls[0], QUrl("https://twinlace.org"));
}

// The status is text a screen reader can read at any time. What it hears is
// the status that stands once the window is idle again, not the steps a
// combine passes through ("starting...", "error" before the pair is checked).
TEST_F(AccessibilityTest, TheStatusIsReadAndWhatStandsIsAnnounced) {
    QAccessibleTextInterface* status = Of(&form.ProgressLabel)->textInterface();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(0, status->characterCount()), "waiting...");

    WritePair("song.L.wav", "song.R.wav");
    DropFiles({"song.L.wav", "song.R.wav"});
    EXPECT_EQ(status->text(0, status->characterCount()), "done - waiting...");
    QStringList& heard = Heard(&form.ProgressLabel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty() && heard.back() == "done - waiting..."; }, 10000))
        << heard.join(", ").toStdString();
    ASSERT_GE(heard.size(), 2) << heard.join(", ").toStdString();
    EXPECT_EQ(heard.front(), "processing...");
    EXPECT_EQ(heard.back(), "done - waiting...");
    for (const auto& text : heard.mid(1, heard.size() - 2))  // a slow machine may hear how far it got
        EXPECT_TRUE(text.startsWith("processing [")) << heard.join(", ").toStdString();

    // A refused pair: "error" is heard once the message box has said why.
    heard.clear();
    WritePair("fast.L.wav", "fast.R.wav");
    WriteBytes(dir / "fast.R.wav", MonoPcm("R0R1", 16, 44100));
    DropFiles({"fast.L.wav", "fast.R.wav"});  // a pair by its names: combined at once, and refused
    EXPECT_EQ(desktop.messages.back(), QString::fromUtf8(messages::DifferentRates.data()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, QStringList{"error"});
}

// Progress is heard once it has gone ten points and a second has passed, or
// after five seconds of silence: not fifty times for a one-second file.
TEST(ProgressPace, TenPointsAndASecondOrFiveSeconds) {
    using std::chrono::milliseconds;
    const struct {
        int percent;
        std::optional<int> last;
        milliseconds since;
        bool due;
    } cases[] = {
        {0, std::nullopt, milliseconds(999), false},    // just after "processing..."
        {0, std::nullopt, milliseconds(1000), true},
        {19, 10, milliseconds(4000), false},
        {20, 10, milliseconds(999), false},
        {20, 10, milliseconds(1000), true},
        {21, 10, milliseconds(5000), true},             // a slow disk is heard too
        {11, 10, milliseconds(4999), false},
    };
    for (const auto& [percent, last, since, due] : cases)
        EXPECT_EQ(TProgressPace::Due(percent, last, since), due) << percent << " after " << since.count() << " ms";
}

}  // namespace
}  // namespace twinlace::test
