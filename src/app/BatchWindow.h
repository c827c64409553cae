#pragma once

#include "BatchRun.h"
#include "BatchTable.h"
#include "Desktop.h"
#include "StatusLabel.h"
#include "TextLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace twinlace {

// The batch window: folders and files dropped or added become every pair,
// stem set or file to split in them, planned at once in the background and
// shown as a table; Start does the work with a worker per core, Stop ends it
// at the next block. The scan, the pairing, the plan and the run are the
// command line's own (src/batch).
class TBatchWindow : public QWidget {
    Q_OBJECT
public:
    // `desktop` runs every modal or outward action; it must outlive the window.
    explicit TBatchWindow(TDesktop& desktop, QWidget* parent = nullptr);
    // Stops a run and waits for it.
    ~TBatchWindow() override;

    // Adds folders and files to the batch, and plans it again; `split`, when
    // given, chooses the mode first.
    void AddPaths(const QStringList& paths, std::optional<bool> split = std::nullopt);
    // Whether the work is running (not the plan).
    bool IsWorking() const { return run_ && working_; }
    // Where tests act at given moments of every run from now on.
    void SetSeams(batch::TBatchSeams seams) { seams_ = std::move(seams); }

    QPushButton AddFolderButton{QStringLiteral("Add folder...")};
    QPushButton AddFilesButton{QStringLiteral("Add files...")};
    QPushButton ClearButton{QStringLiteral("Clear")};
    QCheckBox RecursiveBox{QStringLiteral("Include sub-folders")};
    QComboBox ModeBox;
    QRadioButton BesideInputsButton{QStringLiteral("Beside the inputs")};
    QRadioButton IntoFolderButton{QStringLiteral("Into a folder:")};
    QPushButton ChooseFolderButton{QStringLiteral("Choose...")};
    TTextLabel OutputFolderLabel;
    QCheckBox Md5Box{QStringLiteral("Store MD5")};
    QCheckBox LoudnessBox{QStringLiteral("Measure loudness")};
    QCheckBox MetadataBox{QStringLiteral("Keep metadata")};
    QCheckBox ReplaceBox{QStringLiteral("Replace existing outputs")};
    QCheckBox AttentionBox{QStringLiteral("Only rows that need attention")};
    TBatchTable Table;
    TBatchRowFilter Filter;
    QTableView TableView;
    QProgressBar ProgressBar;
    TStatusLabel StatusLabel;
    QPushButton SaveReportButton{QStringLiteral("Save report...")};
    QPushButton StartButton{QStringLiteral("Start")};
    QPushButton StopButton{QStringLiteral("Stop")};

    void AddFolderClick();
    void AddFilesClick();
    void ClearClick();
    void ChooseFolderClick();
    void StartClick();
    void StopClick();
    void SaveReportClick();
    // Opens the folder of the row at the view's `index` (its menu's "Open folder").
    void OpenFolderOf(const QModelIndex& index);

signals:
    // Emitted once the window has closed.
    void Closed();
    // A run ended: its rows and summary are shown.
    void RunEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void LayOut();
    void ConnectHandlers();
    // Starts a run over every path added: a plan, or the work.
    void Begin(bool planning);
    // Takes what the run told; ends it when it has ended.
    void TakeNews();
    void EnableCommands();
    // Tells screen readers of the table's cells that changed.
    void TellCellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    bool Splitting() const;
    // The choices as the core's request.
    batch::TSplitRequest Request(bool planning) const;
    void RememberSettings();

    TDesktop& desktop_;
    QStringList paths_;
    QString outputFolder_;
    QString lastFolder_;
    batch::TBatchSeams seams_;
    std::unique_ptr<TBatchRun> run_;
    bool working_ = false;     // the run is the work, not a plan
    bool closeRequested_ = false;
    QStringList reportLines_;
    QTimer newsTimer_;
    // The cells a run changes, and what screen readers were last told of each, by row of the table.
    static constexpr std::array<int, 4> ToldColumns{TBatchTable::Output, TBatchTable::Status, TBatchTable::Loudness,
                                                    TBatchTable::Details};
    std::vector<std::array<QString, ToldColumns.size()>> toldCells_;
};

}  // namespace twinlace
