// What a screen reader finds in the window, through Qt's own accessibility
// interfaces: the objects AT-SPI and UI Automation are built from.
#include "FormFixture.h"

#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <map>

namespace twinlace::test {
namespace {

// The texts of the changes announced, by object, as the platform's bridge would receive them.
std::map<QObject*, QStringList> textUpdates;

void RecordEvent(QAccessibleEvent* event) {
    if (event->type() == QAccessible::TextUpdated)
        textUpdates[event->object()].push_back(static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted());
}

// As when a screen reader is listening: Qt then sends its events.
void SetListening(bool listening) {
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    ASSERT_NE(platform, nullptr);
    platform->setActive(listening);
    ASSERT_EQ(QAccessible::isActive(), listening);
}

class AccessibilityTest : public FormFixture {
protected:
    void SetUp() override {
        textUpdates.clear();
        QAccessible::installUpdateHandler(RecordEvent);
        SetListening(true);
        FormFixture::SetUp();
    }
    void TearDown() override {
        SetListening(false);
        QAccessible::installUpdateHandler(nullptr);
    }

    static QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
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

// The status is text a screen reader can read at any time, and each change
// of it is announced.
TEST_F(AccessibilityTest, TheStatusIsReadAndEachChangeAnnounced) {
    QAccessibleTextInterface* status = Of(&form.ProgressLabel)->textInterface();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(0, status->characterCount()), "waiting...");

    WritePair("song.L.wav", "song.R.wav");
    DropFiles({"song.L.wav", "song.R.wav"});
    EXPECT_EQ(status->text(0, status->characterCount()), "done - waiting...");
    EXPECT_EQ(textUpdates[&form.ProgressLabel],
              QStringList({"starting...", "error", "processing...", "processing [0%]...", "done - waiting..."}));
}

}  // namespace
}  // namespace twinlace::test
