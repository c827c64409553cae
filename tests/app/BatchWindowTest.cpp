// The batch window over real trees: the table its plan fills, a run started,
// stopped and finished by keys and by closing, the report it saves, and what
// a screen reader finds in it.
#include "BatchWindow.h"
#include "MainForm.h"
#include "ScreenReader.h"
#include "ScriptedDesktop.h"
#include "Sox.h"
#include "TempDir.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>

namespace twinlace::test {
namespace {

namespace fs = std::filesystem;

// While it lives, this thread and those it starts read folders as their
// permissions say, even as root: without the capabilities that pass them by.
class TWithoutReadingEverything {
public:
    TWithoutReadingEverything() {
        if (!Get(saved_)) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        lowered_ = Set(lowered);
    }
    ~TWithoutReadingEverything() {
        if (lowered_) Set(saved_);
    }

private:
    static bool Get(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capget, &header, data) == 0;
    }
    static bool Set(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capset, &header, data) == 0;
    }
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

class BatchWindowTest : public ::testing::Test {
protected:
    TTempDir dir;
    TScriptedDesktop desktop;
    TBatchWindow window{desktop};

    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Waits for the plan or the work under way to end.
    void WaitForRun() {
        QSignalSpy ended(&window, &TBatchWindow::RunEnded);
        ASSERT_TRUE(ended.wait(60000));
    }
    void Plan(const QStringList& paths) {
        QSignalSpy ended(&window, &TBatchWindow::RunEnded);
        window.AddPaths(paths);
        ASSERT_TRUE(ended.wait(60000));
    }
    QString Text(const fs::path& path) const { return QString::fromStdString(path.string()); }

    // The table as "first input name: status | format | details", sorted.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int row = 0; row < window.Table.rowCount(); ++row) {
            const auto cell = [&](int column) { return window.Table.index(row, column).data().toString().toStdString(); };
            rows.push_back(cell(TBatchTable::Inputs) + ": " + cell(TBatchTable::Status) + " | " + cell(TBatchTable::Format) +
                           " | " + cell(TBatchTable::Details));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Pairs in two folders, a 5.1 set, a stereo file, a channel without its
    // partner, and a folder nobody may read.
    void MakeTree() {
        fs::create_directories(dir / "day" / "surround");
        fs::create_directories(dir / "masters");
        fs::create_directories(dir / "locked");
        for (const char* song : {"intro", "verse"}) {
            SoxTone(dir / "day" / (std::string(song) + ".L.wav"), 24, 440, 0.5);
            SoxTone(dir / "day" / (std::string(song) + ".R.wav"), 24, 660, 0.5);
        }
        for (const char* channel : {"L", "R", "C", "LFE", "Ls", "Rs"})
            SoxTone(dir / "day" / "surround" / (std::string("mix.") + channel + ".wav"), 16, 300, 0.25, 44100);
        SoxTone(dir / "day" / "lone.L.wav", 16, 200, 0.25);
        SoxMerge(dir / "day" / "intro.L.wav", dir / "day" / "intro.R.wav", dir / "masters" / "final.wav");
        fs::permissions(dir / "locked", fs::perms::none);
    }
};

// The plan fills the table before anything is written: each pair, set and
// stereo file with its format, and every file or folder that needs a word.
TEST_F(BatchWindowTest, ThePlanShowsEveryItemOfATree) {
    MakeTree();
    const TWithoutReadingEverything asTheirOwners;
    Plan({Text(dir.Path())});
    const std::string locked = "Cannot read folder " + (dir / "locked").string() + ": Permission denied";
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "intro.L.wav + intro.R.wav: planned | 48000 Hz, 24-bit, 2 ch | ",
                          "locked: failed |  | " + locked,
                          "lone.L.wav: unpaired |  | no right channel file beside it",
                          "mix.L.wav + 5 more: planned | 44100 Hz, 16-bit, 6 ch | ",
                          "verse.L.wav + verse.R.wav: planned | 48000 Hz, 24-bit, 2 ch | ",
                      }));
    EXPECT_EQ(window.StatusLabel.text(), "plan: 3 to combine, 0 refused, 1 failed, 0 skipped, 1 unpaired, 1 without a marker");
    EXPECT_FALSE(fs::exists(dir / "day" / "intro.stereo.wav"));

    // Split mode plans the stereo file's channels; mono files have nothing to split.
    window.ModeBox.setCurrentIndex(1);
    WaitForRun();
    const auto rows = Rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "final.wav: planned | 48000 Hz, 24-bit, 2 ch | "), rows.end());
    const auto& facts = std::find_if(window.Table.Rows().begin(), window.Table.Rows().end(), [](const auto& row) {
        return row.facts.inputs.front().filename() == "final.wav";
    })->facts;
    EXPECT_EQ(facts.outputs, (std::vector<fs::path>{dir / "masters" / "final.L.wav", dir / "masters" / "final.R.wav"}));

    // Only what needs attention, when asked.
    window.AttentionBox.setChecked(true);
    EXPECT_EQ(window.Filter.rowCount(), 1);  // the locked folder; a mono file is skipped, not a fault
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

// With "Measure loudness" ticked a combined row shows its loudness, and a
// pair that is one channel twice shows it and needs attention.
TEST_F(BatchWindowTest, MeasuredRowsShowLoudnessAndChannelFaults) {
    fs::create_directories(dir / "songs");
    SoxTone(dir / "songs" / "twice.L.wav", 24, 440, 1);
    SoxTone(dir / "songs" / "twice.R.wav", 24, 440, 1);
    SoxTone(dir / "songs" / "apart.L.wav", 24, 440, 1);
    SoxTone(dir / "songs" / "apart.R.wav", 24, 660, 1);
    window.LoudnessBox.setChecked(true);
    Plan({Text(dir / "songs")});
    QTest::keyClick(&window, Qt::Key_Return);
    WaitForRun();
    std::map<std::string, std::pair<std::string, std::string>> measured;  // loudness and details by first input
    for (int row = 0; row < window.Table.rowCount(); ++row) {
        const auto cell = [&](int column) { return window.Table.index(row, column).data().toString().toStdString(); };
        measured[cell(TBatchTable::Inputs)] = {cell(TBatchTable::Loudness), cell(TBatchTable::Details)};
    }
    EXPECT_EQ(measured["apart.L.wav + apart.R.wav"], (std::pair<std::string, std::string>{"-0.6 LUFS, 0.0 dBTP", ""}));
    EXPECT_EQ(measured["twice.L.wav + twice.R.wav"],
              (std::pair<std::string, std::string>{"-0.7 LUFS, 0.0 dBTP", "twice.L.wav and twice.R.wav are identical (dual mono)"}));
    window.AttentionBox.setChecked(true);
    ASSERT_EQ(window.Filter.rowCount(), 1);
    EXPECT_EQ(window.Filter.index(0, TBatchTable::Inputs).data().toString(), "twice.L.wav + twice.R.wav");
}

// Return starts, Escape stops at the next block: what was written is whole
// and equal to sox -M, nothing else is left, and the rows not done say so.
// Closing the window mid-run stops it the same way; a last run finishes.
TEST_F(BatchWindowTest, StartStopAndFinishLeaveOnlyWholeOutputs) {
    fs::create_directories(dir / "takes");
    std::vector<std::string> songs;
    for (int i = 0; i < 6; ++i) {
        const std::string song = "take" + std::to_string(i);
        SoxTone(dir / "takes" / (song + ".L.wav"), 24, 440, i == 0 ? 40 : 2, 96000);
        SoxTone(dir / "takes" / (song + ".R.wav"), 24, 660, i == 0 ? 40 : 2, 96000);
        songs.push_back(song);
    }
    Plan({Text(dir / "takes")});
    // The work's share counts against what the plan found: one take of 40 s, five of 2 s.
    EXPECT_EQ(window.Table.PlannedFrames(), std::uint64_t{96000} * (40 + 5 * 2));
    const auto checkOutputs = [&](bool all) -> int {
        int whole = 0;
        for (const auto& entry : fs::directory_iterator(dir / "takes")) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.ends_with(".L.wav") || name.ends_with(".R.wav") || name.ends_with(".stereo.wav")) << name;
        }
        for (const auto& song : songs) {
            const fs::path output = dir / "takes" / (song + ".stereo.wav");
            if (!fs::exists(output)) {
                EXPECT_FALSE(all) << song;
                continue;
            }
            SoxMerge(dir / "takes" / (song + ".L.wav"), dir / "takes" / (song + ".R.wav"), dir / "merged.wav");
            EXPECT_EQ(DataChunkBytes(output), DataChunkBytes(dir / "merged.wav")) << song;
            ++whole;
        }
        return whole;
    };

    // Escape as the first block of any take is written: the long take, if not
    // yet begun, never is, and if begun, stops at its next block, so the run
    // stops with part of it done whatever the number of workers.
    std::atomic<bool> pressed{false};
    window.SetSeams({.scanned = {}, .turn = {}, .writing = [&] {
        if (pressed.exchange(true)) return;
        QMetaObject::invokeMethod(&window, [&] { QTest::keyClick(&window, Qt::Key_Escape); }, Qt::BlockingQueuedConnection);
    }});
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(window.IsWorking());
    EXPECT_FALSE(window.StartButton.isEnabled());
    EXPECT_TRUE(window.StopButton.isEnabled());
    WaitForRun();
    EXPECT_TRUE(window.StatusLabel.text().startsWith("stopped: ")) << window.StatusLabel.text().toStdString();
    EXPECT_LT(checkOutputs(false), 6);
    const auto rows = Rows();
    const auto stopped = std::count_if(rows.begin(), rows.end(), [](const std::string& row) { return row.find(": stopped |") != std::string::npos; });
    const auto notStarted = std::count_if(rows.begin(), rows.end(), [](const std::string& row) { return row.ends_with("| not started"); });
    ASSERT_GT(stopped, 0);
    // The summary counts the rows the stop left, as the table shows them.
    const QString unfinished = QStringLiteral(", %1 stopped (").arg(stopped);
    EXPECT_TRUE(window.StatusLabel.text().contains(unfinished)) << window.StatusLabel.text().toStdString();
    if (notStarted > 0) {
        EXPECT_TRUE(window.StatusLabel.text().contains(QStringLiteral("%1 not started)").arg(notStarted)));
    }
    window.SetSeams({});

    // Closing mid-run: the window stays until the run has stopped, then closes.
    QSignalSpy closed(&window, &TBatchWindow::Closed);
    window.StartClick();
    ASSERT_TRUE(window.IsWorking());
    window.close();
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(closed.wait(60000));
    EXPECT_FALSE(window.isVisible());
    // How many takes finish before a stop depends on the workers there are:
    // what holds on any machine is that each one made is whole.
    const int madeBeforeLastRun = checkOutputs(false);

    // The last run makes the rest and skips those already made: together, the set.
    window.show();
    window.StartClick();
    WaitForRun();
    EXPECT_EQ(checkOutputs(true), 6);
    EXPECT_EQ(window.StatusLabel.text().toStdString(),
              std::to_string(6 - madeBeforeLastRun) + " combined, 0 refused, 0 failed, " + std::to_string(madeBeforeLastRun) +
                  " skipped, 0 unpaired");
    EXPECT_EQ(window.ProgressBar.value(), window.ProgressBar.maximum());
}

// The report saved is the command line's JSON Lines: an object per row and
// the summary, each strict JSON.
TEST_F(BatchWindowTest, TheReportSavedIsJsonLines) {
    fs::create_directories(dir / "day");
    SoxTone(dir / "day" / "a.L.wav", 16, 440, 0.1);
    SoxTone(dir / "day" / "a.R.wav", 16, 660, 0.1);
    SoxTone(dir / "day" / "b.L.wav", 16, 440, 0.1);
    window.Md5Box.setChecked(true);
    Plan({Text(dir / "day")});
    window.StartClick();
    WaitForRun();
    desktop.Answer(Text(dir / "report.jsonl"));
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QFile file(Text(dir / "report.jsonl"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::map<QString, QJsonObject> byStatus;
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4);  // a.stereo.wav, b.L.wav unpaired, the summary, and the end of the last line
    EXPECT_TRUE(lines.back().isEmpty());
    for (int i = 0; i < 3; ++i) {
        QJsonParseError error{};
        const QJsonDocument line = QJsonDocument::fromJson(lines[i], &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[i].toStdString();
        const QJsonObject object = line.object();
        byStatus[object.contains("summary") ? QStringLiteral("summary") : object["status"].toString()] = object;
    }
    EXPECT_EQ(byStatus["combined"]["output"].toString(), Text(dir / "day" / "a.stereo.wav"));
    EXPECT_EQ(byStatus["combined"]["md5"].toString().size(), 32);
    EXPECT_EQ(byStatus["unpaired"]["inputs"].toArray().first().toString(), Text(dir / "day" / "b.L.wav"));
    EXPECT_EQ(byStatus["summary"]["combined"].toInt(), 1);
    EXPECT_EQ(byStatus["summary"]["unpaired"].toInt(), 1);
    EXPECT_FALSE(byStatus["summary"]["interrupted"].toBool());
}

// An output that exists is skipped; replacing needs the box and a yes to a
// question that says how many files go.
TEST_F(BatchWindowTest, ReplacingAsksHowManyFilesGo) {
    fs::create_directories(dir / "day");
    for (const char* song : {"a", "b"}) {
        SoxTone(dir / "day" / (std::string(song) + ".L.wav"), 16, 440, 0.1);
        SoxTone(dir / "day" / (std::string(song) + ".R.wav"), 16, 660, 0.1);
        std::ofstream(dir / "day" / (std::string(song) + ".stereo.wav")) << "older";
    }
    Plan({Text(dir / "day")});
    EXPECT_EQ(Rows()[0], "a.L.wav + a.R.wav: skipped | 48000 Hz, 16-bit, 2 ch | " + (dir / "day" / "a.stereo.wav").string() +
                             " exists - tick \"Replace existing outputs\" to replace it");
    window.ReplaceBox.setChecked(true);
    WaitForRun();
    desktop.Reply(false);
    window.StartClick();
    EXPECT_EQ(desktop.questions, QStringList{"2 existing files will be replaced. Replace them?"});
    EXPECT_FALSE(window.IsWorking());
    desktop.Reply(true);
    window.StartClick();
    WaitForRun();
    EXPECT_GT(fs::file_size(dir / "day" / "a.stereo.wav"), 5u);
    EXPECT_EQ(window.StatusLabel.text(), "2 combined, 0 refused, 0 failed, 0 skipped, 0 unpaired");
}

// Every control by keyboard and by name; the table's cells as a screen reader reads them.
TEST_F(BatchWindowTest, KeysAndScreenReadersReachEverything) {
    fs::create_directories(dir / "day");
    SoxTone(dir / "day" / "a.L.wav", 16, 440, 0.1);
    SoxTone(dir / "day" / "a.R.wav", 16, 660, 0.1);
    desktop.Answer(Text(dir / "day"));
    QSignalSpy ended(&window, &TBatchWindow::RunEnded);
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_O));
    ASSERT_EQ(desktop.dialogsShown.size(), 1u);
    EXPECT_EQ(desktop.dialogsShown[0].kind, TFileDialog::TKind::Folder);
    ASSERT_TRUE(ended.wait(60000));

    for (const auto& [control, name] : std::initializer_list<std::pair<QWidget*, QString>>{
             {&window.StartButton, "Start"}, {&window.StopButton, "Stop"}, {&window.AddFolderButton, "Add folder"},
             {&window.AddFilesButton, "Add files"}, {&window.SaveReportButton, "Save report"}, {&window.TableView, "Batch items"}}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), name);
        EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty()) << name.toStdString();
    }
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&window.TableView);
    ASSERT_EQ(table->role(), QAccessible::Table);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells->rowCount(), 1);
    EXPECT_EQ(cells->columnDescription(TBatchTable::Status), "Status");
    EXPECT_EQ(cells->cellAt(0, TBatchTable::Inputs)->text(QAccessible::Name), "a.L.wav + a.R.wav");
    EXPECT_EQ(cells->cellAt(0, TBatchTable::Status)->text(QAccessible::Name), "planned");

    // Tab reaches each command in turn, from the first.
    QStringList reached;
    window.AddFolderButton.setFocus();
    for (int i = 0; i < 20; ++i) {
        reached.push_back(QApplication::focusWidget()->accessibleName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (const char* name : {"Add files", "Include sub-folders", "Mode", "Store MD5", "Replace existing outputs", "Batch items", "Start"})
        EXPECT_TRUE(reached.contains(name)) << name;

    // Clear takes everything out.
    window.ClearClick();
    EXPECT_EQ(window.Table.rowCount(), 0);
    EXPECT_FALSE(window.StartButton.isEnabled());
    window.AddPaths({Text(dir / "day")});
    ASSERT_TRUE(ended.wait(60000));

    // A row's folder opens from its menu.
    window.TableView.setCurrentIndex(window.Filter.index(0, 0));
    window.OpenFolderOf(window.TableView.currentIndex());
    ASSERT_EQ(desktop.openedUrls.size(), 1u);
    EXPECT_EQ(desktop.openedUrls[0].toLocalFile(), Text(dir / "day"));
}

// A screen reader that keeps running follows a batch: it reads the status and
// the output folder as text, hears the plan, the progress at its pace and the
// summary, finds each cell as it is now, and the focus goes to Stop, not
// through every control that Start disables.
TEST_F(BatchWindowTest, AScreenReaderFollowsABatch) {
    TScreenReader reader;
    const QStringList& heard = reader.textUpdates[&window.StatusLabel];
    fs::create_directories(dir / "day");
    for (const char* song : {"a", "b", "c"}) {
        SoxTone(dir / "day" / (std::string(song) + ".L.wav"), 16, 440, 0.1);
        SoxTone(dir / "day" / (std::string(song) + ".R.wav"), 16, 660, 0.1);
    }
    Plan({Text(dir / "day")});
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(&window.StatusLabel);
    ASSERT_NE(status->textInterface(), nullptr);
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
    EXPECT_EQ(status->text(QAccessible::Name), "Status");
    const QString plan = "plan: 3 to combine, 0 refused, 0 failed, 0 skipped, 0 unpaired";
    EXPECT_EQ(status->textInterface()->text(0, status->textInterface()->characterCount()), plan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.contains(plan); }, 10000)) << heard.join(" | ").toStdString();
    // "planning..." too, unless the plan ended before the window was idle.
    EXPECT_EQ(heard.back(), plan);
    EXPECT_LE(heard.size(), 2) << heard.join(" | ").toStdString();
    QAccessibleInterface* folder = QAccessible::queryAccessibleInterface(&window.OutputFolderLabel);
    ASSERT_NE(folder->textInterface(), nullptr);
    EXPECT_EQ(folder->text(QAccessible::Name), "Output folder");
    EXPECT_EQ(folder->textInterface()->text(0, folder->textInterface()->characterCount()), window.OutputFolderLabel.text());

    QAccessibleTableInterface* cells = QAccessible::queryAccessibleInterface(&window.TableView)->tableInterface();
    ASSERT_EQ(cells->rowCount(), 3);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(cells->cellAt(row, TBatchTable::Status)->text(QAccessible::Name), "planned");
    const auto& changedCells = reader.namesChanged.at(&window.TableView);
    const qsizetype changedBefore = changedCells.size();

    window.StartButton.setFocus();
    const std::size_t focusedBefore = reader.focused.size();
    QTest::keyClick(&window.StartButton, Qt::Key_Space);
    ASSERT_TRUE(window.IsWorking());
    EXPECT_EQ(QApplication::focusWidget(), &window.StopButton);
    EXPECT_EQ(std::vector<QObject*>(reader.focused.begin() + static_cast<std::ptrdiff_t>(focusedBefore), reader.focused.end()),
              std::vector<QObject*>{&window.StopButton});
    WaitForRun();
    const QString summary = "3 combined, 0 refused, 0 failed, 0 skipped, 0 unpaired";
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.back() == summary; }, 10000)) << heard.join(" | ").toStdString();
    EXPECT_EQ(QApplication::focusWidget(), &window.StartButton) << "Stop is disabled: back to Start";

    // Every row's status was told anew; read now, each says what became of it.
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(changedCells.mid(changedBefore).contains(QStringLiteral("%1,%2").arg(row).arg(TBatchTable::Status))) << row;
        EXPECT_EQ(cells->cellAt(row, TBatchTable::Status)->text(QAccessible::Name), "combined");
    }
}

// The pair window's way on opens the batch in the mode it asks for, planned once.
TEST_F(BatchWindowTest, PathsAddedWithAModePlanInIt) {
    fs::create_directories(dir / "mix");
    SoxTone(dir / "mix" / "a.L.wav", 16, 440, 0.1);
    SoxTone(dir / "mix" / "a.R.wav", 16, 660, 0.1);
    SoxMerge(dir / "mix" / "a.L.wav", dir / "mix" / "a.R.wav", dir / "mix" / "both.wav");
    QSignalSpy ended(&window, &TBatchWindow::RunEnded);
    window.AddPaths({Text(dir / "mix" / "both.wav")}, true);
    ASSERT_TRUE(ended.wait(60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(window.ModeBox.currentIndex(), 1);
    EXPECT_EQ(Rows(), std::vector<std::string>{"both.wav: planned | 48000 Hz, 16-bit, 2 ch | "});

    window.AddPaths({Text(dir / "mix" / "a.L.wav"), Text(dir / "mix" / "a.R.wav")}, false);
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_EQ(window.ModeBox.currentIndex(), 0);
    const auto rows = Rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "a.L.wav + a.R.wav: planned | 48000 Hz, 16-bit, 2 ch | "), rows.end());
}

// Ctrl+B in the pair window asks for the batch window.
TEST(PairWindowTest, CtrlBAsksForTheBatchWindow) {
    TScriptedDesktop desktop;
    TForm1 form(desktop);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QSignalSpy asked(&form, &TForm1::BatchWindowAsked);
    QTest::keySequence(&form, QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_EQ(asked.size(), 1);
}

}  // namespace
}  // namespace twinlace::test
