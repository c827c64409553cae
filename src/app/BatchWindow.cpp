/*
 * Plans a batch whenever its paths or options change, runs it on Start, and shows both in one
 * table. Begin starts either kind as a TBatchRun on its own thread; a timer and the run's end both
 * lead to TakeNews, which feeds the table, the status and the bar, and clears up once the run has
 * ended. The run's thread touches no control: it only queues a call to TakeNews. Most handlers
 * return at once while the work runs, so its paths and options stay as they were at Start.
 */
#include "BatchWindow.h"

#include "AccessibleFaces.h"
#include "PathText.h"
#include "Processors.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace twinlace {
namespace {

// The bar moves in thousandths, finer than the whole percents told with the status: a share of
// 0.4257 sets the bar to 425 and gives the label 42.
constexpr int ProgressSteps = 1000;
const QString EmptyText = QStringLiteral("Drop folders or files here, or add them.");
constexpr int NewsMilliseconds = 100;  // how often the table takes what the batch told

// A long folder keeps its last names in sight.
class TMiddleElidingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The option comes with the view's own elide mode; replacing it here changes just the
        // column that has this delegate.
        option->textElideMode = Qt::ElideMiddle;
    }
};

// ", 3 stopped (1 while writing, 2 not started)": the rows a stopped run's
// summary does not count, as the table shows them.
QString UnfinishedText(const TBatchTable::TUnfinished& unfinished) {
    const int stopped = unfinished.whileWriting + unfinished.notStarted;
    // Empty when nothing was left unfinished, so the caller can append the result without asking.
    if (stopped == 0) return {};
    QStringList parts;
    // A count of zero is left out: none while writing and two not started gives ", 2 stopped (2
    // not started)".
    if (unfinished.whileWriting > 0) parts << QStringLiteral("%1 while writing").arg(unfinished.whileWriting);
    if (unfinished.notStarted > 0) parts << QStringLiteral("%1 not started").arg(unfinished.notStarted);
    return QStringLiteral(", %1 stopped (%2)").arg(stopped).arg(parts.join(QStringLiteral(", ")));
}

// LayOut reads and RememberSettings writes through this one place, so both use the same store.
QSettings Settings() {
    return QSettings(QStringLiteral("Twinlace"), QStringLiteral("Twinlace"));
}

QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr) return files;
    // Links that are not files on this machine are passed over, so a drag of web addresses alone
    // gives an empty list and is not accepted.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.push_back(QDir::toNativeSeparators(url.toLocalFile()));
    return files;
}

}  // namespace

// The order matters: LayOut sets the default choices before ConnectHandlers listens to them,
// otherwise each default would start a plan. EnableCommands comes last and sets the controls for a
// window without paths.
TBatchWindow::TBatchWindow(TDesktop& desktop, QWidget* parent) : QWidget(parent, Qt::Window), desktop_(desktop) {
    InstallAccessibleFaces();
    LayOut();
    ConnectHandlers();
    EnableCommands();
}

TBatchWindow::~TBatchWindow() {
    // Stops the run and waits for its thread first, while the window its end callback points to is
    // still whole. A call to TakeNews still queued by then is dropped with the window.
    run_.reset();
}

void TBatchWindow::LayOut() {
    setWindowTitle(QStringLiteral("Twinlace - Batch"));
    setAcceptDrops(true);
    ModeBox.addItems({QStringLiteral("Combine pairs and sets"), QStringLiteral("Split interleaved files")});
    RecursiveBox.setChecked(true);
    BesideInputsButton.setChecked(true);
    MetadataBox.setChecked(true);
    OutputFolderLabel.setText(QStringLiteral("(none chosen)"));
    OutputFolderLabel.setTextInteractionFlags(Qt::TextSelectableByMouse);
    ProgressBar.setRange(0, ProgressSteps);
    ProgressBar.setValue(0);
    // Not selectable: a selectable label tells screen readers of its every
    // text itself, ten progress texts a second; the status keeps their pace.
    StatusLabel.ShowText(EmptyText);
    StatusLabel.setWordWrap(true);  // a long summary takes a second line, not a wider window
    StartButton.setDefault(true);

    // The view sits on the filter and the filter on the table, so an index from the view must go
    // through mapToSource before it names a row of Table.
    Filter.setSourceModel(&Table);
    TableView.setModel(&Filter);
    TableView.setSortingEnabled(true);
    // Has to follow setSortingEnabled, which sorts at once by the header's current column; column
    // -1 brings back the table's own order.
    TableView.sortByColumn(-1, Qt::AscendingOrder);  // as found, until a header is clicked
    TableView.setSelectionBehavior(QAbstractItemView::SelectRows);
    TableView.setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableView.setAlternatingRowColors(true);
    TableView.setContextMenuPolicy(Qt::CustomContextMenu);
    TableView.setWordWrap(false);
    // A view does not own its delegates, so the view is made the parent to have this one deleted
    // with it.
    TableView.setItemDelegateForColumn(TBatchTable::Folder, new TMiddleElidingDelegate(&TableView));
    TableView.setTabKeyNavigation(false);  // Tab leaves the table for the next control; arrows move in it
    TableView.verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    TableView.verticalHeader()->setVisible(false);
    TableView.horizontalHeader()->setStretchLastSection(true);
    TableView.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Details has no width here: as the last section it stretches over what the others leave.
    for (const auto& [column, width] : {std::pair{TBatchTable::Folder, 150}, {TBatchTable::Inputs, 190}, {TBatchTable::Output, 150},
                                        {TBatchTable::Layout, 60}, {TBatchTable::Format, 190}, {TBatchTable::Status, 110},
                                        {TBatchTable::Loudness, 170}})
        TableView.setColumnWidth(column, width);

    auto* modeLabel = new QLabel(QStringLiteral("&Mode:"), this);
    // The buddy gives the label's Alt+M to the mode box and ties the two together for screen
    // readers.
    modeLabel->setBuddy(&ModeBox);
    auto* sources = new QHBoxLayout;
    sources->addWidget(&AddFolderButton);
    sources->addWidget(&AddFilesButton);
    sources->addWidget(&ClearButton);
    sources->addWidget(&RecursiveBox);
    sources->addStretch();
    sources->addWidget(modeLabel);
    sources->addWidget(&ModeBox);

    auto* outputsLabel = new QLabel(QStringLiteral("Outputs:"), this);
    auto* outputs = new QHBoxLayout;
    outputs->addWidget(outputsLabel);
    outputs->addWidget(&BesideInputsButton);
    outputs->addWidget(&IntoFolderButton);
    outputs->addWidget(&OutputFolderLabel, 1);
    outputs->addWidget(&ChooseFolderButton);

    auto* options = new QHBoxLayout;
    options->addWidget(&Md5Box);
    options->addWidget(&LoudnessBox);
    options->addWidget(&MetadataBox);
    options->addWidget(&ReplaceBox);
    options->addStretch();
    options->addWidget(&AttentionBox);

    auto* progress = new QHBoxLayout;
    progress->addWidget(&ProgressBar, 1);
    progress->addWidget(&StatusLabel, 2);

    auto* commands = new QHBoxLayout;
    commands->addWidget(&SaveReportButton);
    commands->addStretch();
    commands->addWidget(&StartButton);
    commands->addWidget(&StopButton);

    // The layouts above have no parent until they are added here; that hands them, and the
    // controls in them, to the window.
    auto* all = new QVBoxLayout(this);
    all->addLayout(sources);
    all->addLayout(outputs);
    all->addLayout(options);
    all->addWidget(&TableView, 1);
    all->addLayout(progress);
    all->addLayout(commands);

    // Screen readers: each control says what it is, what it does and its keys.
    const struct {
        QWidget& control;
        QString name;
        QString description;
    } described[] = {
        {AddFolderButton, QStringLiteral("Add folder"), QStringLiteral("Add a folder of WAV files to the batch (Ctrl+O)")},
        {AddFilesButton, QStringLiteral("Add files"), QStringLiteral("Add WAV files to the batch (Ctrl+Shift+O)")},
        {ClearButton, QStringLiteral("Clear"), QStringLiteral("Take every folder and file out of the batch")},
        {RecursiveBox, QStringLiteral("Include sub-folders"), QStringLiteral("Look for files in the folders' sub-folders too")},
        {ModeBox, QStringLiteral("Mode"), QStringLiteral("Combine pairs and stem sets into one file each, or split interleaved files")},
        {BesideInputsButton, QStringLiteral("Outputs beside the inputs"), QStringLiteral("Write each output in its inputs' folder")},
        {IntoFolderButton, QStringLiteral("Outputs into a folder"), QStringLiteral("Write every output into the chosen folder")},
        {OutputFolderLabel, QStringLiteral("Output folder"), QStringLiteral("The folder every output goes into")},
        {ChooseFolderButton, QStringLiteral("Choose the output folder"), QStringLiteral("Choose the folder every output goes into")},
        {Md5Box, QStringLiteral("Store MD5"), QStringLiteral("Store an MD5 digest of the samples in each output")},
        {LoudnessBox, QStringLiteral("Measure loudness"),
         QStringLiteral("Measure each output's EBU R128 loudness while writing it, into its broadcast metadata and the table")},
        {MetadataBox, QStringLiteral("Keep metadata"), QStringLiteral("Carry the inputs' broadcast, iXML and INFO metadata")},
        {ReplaceBox, QStringLiteral("Replace existing outputs"),
         QStringLiteral("Replace outputs that exist; Start asks first, naming how many")},
        {AttentionBox, QStringLiteral("Only rows that need attention"),
         QStringLiteral("Show only the rows refused, failed, unpaired, stopped or whose channels show a fault")},
        {TableView, QStringLiteral("Batch items"),
         QStringLiteral("One row per pair, stem set or file to split; the menu key opens a row's folder")},
        {ProgressBar, QStringLiteral("Progress"), QStringLiteral("How much of the batch is done")},
        {StatusLabel, QStringLiteral("Status"), QStringLiteral("What the batch is doing, and its summary")},
        {SaveReportButton, QStringLiteral("Save report"), QStringLiteral("Save the report as JSON Lines (Ctrl+S)")},
        {StartButton, QStringLiteral("Start"), QStringLiteral("Combine or split every row planned (Return)")},
        {StopButton, QStringLiteral("Stop"), QStringLiteral("Stop at the next block, keeping nothing half written (Escape)")},
    };
    // The description doubles as the tooltip where a control has none of its own. The table is
    // left out because its cells bring their own tooltips from the model.
    for (const auto& [control, name, description] : described) {
        control.setAccessibleName(name);
        control.setAccessibleDescription(description);
        if (control.toolTip().isEmpty() && &control != &TableView) control.setToolTip(description);
    }

    // Restoring fails when no geometry was stored, as at a first start. The size is then 960 x 600
    // cut to the free screen area: 800 x 560 free gives a window of 800 x 560.
    QSettings settings = Settings();
    // At a large scale on a small screen the first size is the screen's.
    if (!restoreGeometry(settings.value(QStringLiteral("batch/geometry")).toByteArray()))
        resize(QSize(960, 600).boundedTo(screen()->availableGeometry().size()));
    lastFolder_ = settings.value(QStringLiteral("batch/lastFolder")).toString();
    outputFolder_ = settings.value(QStringLiteral("batch/outputFolder")).toString();
    if (!outputFolder_.isEmpty()) OutputFolderLabel.setText(outputFolder_);
}

void TBatchWindow::ConnectHandlers() {
    connect(&AddFolderButton, &QPushButton::clicked, this, &TBatchWindow::AddFolderClick);
    connect(&AddFilesButton, &QPushButton::clicked, this, &TBatchWindow::AddFilesClick);
    connect(&ClearButton, &QPushButton::clicked, this, &TBatchWindow::ClearClick);
    connect(&ChooseFolderButton, &QPushButton::clicked, this, &TBatchWindow::ChooseFolderClick);
    connect(&StartButton, &QPushButton::clicked, this, &TBatchWindow::StartClick);
    connect(&StopButton, &QPushButton::clicked, this, &TBatchWindow::StopClick);
    connect(&SaveReportButton, &QPushButton::clicked, this, &TBatchWindow::SaveReportClick);
    // A choice that changes the plan plans again.
    const auto replan = [this] {
        if (!IsWorking()) Begin(true);
    };
    for (QCheckBox* box : {&RecursiveBox, &Md5Box, &LoudnessBox, &MetadataBox, &ReplaceBox})
        connect(box, &QCheckBox::toggled, this, replan);
    // One of the two radio buttons is enough: they exclude each other, so choosing either toggles
    // this one. Listening to both would plan twice for one click.
    connect(&IntoFolderButton, &QRadioButton::toggled, this, replan);
    connect(&ModeBox, &QComboBox::currentIndexChanged, this, replan);
    // Goes straight to the filter and needs no new plan: the rows stay, only their showing
    // changes.
    connect(&AttentionBox, &QCheckBox::toggled, &Filter, &TBatchRowFilter::ShowOnlyAttention);
    connect(&TableView, &QTableView::customContextMenuRequested, this, [this](const QPoint& where) {
        // A menu opened with the menu key may be placed where there is no row; the current row is
        // meant then.
        const QModelIndex index = TableView.indexAt(where).isValid() ? TableView.indexAt(where) : TableView.currentIndex();
        if (!index.isValid()) return;
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("Open folder")), &QAction::triggered, this, [this, index] { OpenFolderOf(index); });
        // A table view reports the position in its viewport's coordinates, not its own, so the
        // viewport maps it to the screen.
        menu.exec(TableView.viewport()->mapToGlobal(where));
    });
    connect(&newsTimer_, &QTimer::timeout, this, &TBatchWindow::TakeNews);
    connect(&Table, &QAbstractItemModel::dataChanged, this, &TBatchWindow::TellCellsChanged);
    // After a reset, row numbers start again at 0. Texts kept from the old rows would be compared
    // with the new ones, and a new cell that happened to read the same would not be told.
    connect(&Table, &QAbstractItemModel::modelReset, this, [this] { toldCells_.clear(); });

    // A shortcut reaches its handler even while the matching button is disabled, which is why the
    // handlers test for themselves whether they may act.
    const auto shortcut = [this](QKeySequence keys, void (TBatchWindow::*handler)()) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, handler);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_O), &TBatchWindow::AddFolderClick);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &TBatchWindow::AddFilesClick);
    // Return and the keypad's Enter are different keys to Qt, so both are bound.
    shortcut(QKeySequence(Qt::Key_Return), &TBatchWindow::StartClick);
    shortcut(QKeySequence(Qt::Key_Enter), &TBatchWindow::StartClick);
    shortcut(QKeySequence(Qt::Key_Escape), &TBatchWindow::StopClick);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &TBatchWindow::SaveReportClick);
}

bool TBatchWindow::Splitting() const {
    // Index 1 is the second entry LayOut puts into the box; reordering the entries there would
    // swap the modes.
    return ModeBox.currentIndex() == 1;
}

// A snapshot of the controls: the run gets its own copy, so a later change reaches it only by way
// of a new Begin.
batch::TSplitRequest TBatchWindow::Request(bool planning) const {
    batch::TSplitRequest request;
    for (const QString& path : paths_) request.paths.push_back(PathFromText(path));
    request.recursive = RecursiveBox.isChecked();
    // A plan may be asked for before a folder is chosen. The request then names no folder, and
    // StartClick holds back the work until there is one.
    if (IntoFolderButton.isChecked() && !outputFolder_.isEmpty()) request.outputFolder = PathFromText(outputFolder_);
    request.md5 = Md5Box.isChecked();
    request.loudness = LoudnessBox.isChecked();
    request.metadata = MetadataBox.isChecked();
    request.force = ReplaceBox.isChecked();
    request.dryRun = planning;
    // The bar counts against what the plan found, from the first item on.
    if (!planning) request.plannedFrames = Table.PlannedFrames();
    request.jobs = batch::UsableProcessors();
    request.howToReplace = "tick \"Replace existing outputs\" to replace it";
    return request;
}

// Without a value for `split` the mode stays as it is. A plan follows even when each path was
// known already.
void TBatchWindow::AddPaths(const QStringList& paths, std::optional<bool> split) {
    if (IsWorking()) return;
    if (split) {
        const QSignalBlocker once(ModeBox);  // planned once, below
        ModeBox.setCurrentIndex(*split ? 1 : 0);
    }
    // Known paths are told by their exact text, so the same folder spelled in two ways is added
    // twice.
    for (const QString& path : paths)
        if (!path.isEmpty() && !paths_.contains(path)) paths_.push_back(path);
    if (!paths.isEmpty()) {
        const QFileInfo first(paths.constFirst());
        // A folder becomes the next dialog's start itself, a file gives the folder it is in.
        lastFolder_ = first.isDir() ? first.absoluteFilePath() : first.absolutePath();
    }
    Begin(true);
}

// Starts a plan or the work. The work keeps the table's rows, since it reports into those its plan
// made; a plan begins with an empty table. The wait for an earlier run happens here, on the
// window's thread, and lasts until that run comes to its next block.
void TBatchWindow::Begin(bool planning) {
    run_.reset();  // a plan under way is outdated: stopped and waited for
    if (planning) Table.Clear();
    reportLines_.clear();
    working_ = !planning;
    ProgressBar.setValue(0);
    // Only a plan gets here, as StartClick refuses to work without paths. The timer may go on
    // ticking; TakeNews returns at once when there is no run.
    if (paths_.isEmpty()) {
        EnableCommands();
        return;
    }
    // Comes before Request, which counts the frames of these rows, and before any news of the new
    // run, which is read by the planning flag set here.
    Table.BeginRun(planning, Splitting());
    StatusLabel.ShowText(QLatin1String(planning ? "planning..." : "starting..."));
    // The end is taken at once; a window gone meanwhile drops the call.
    const auto ended = [this] { QMetaObject::invokeMethod(this, &TBatchWindow::TakeNews, Qt::QueuedConnection); };
    run_ = std::make_unique<TBatchRun>(Request(planning), Splitting(), ended, seams_);
    // Started again with each run; TakeNews stops it when the run has ended.
    newsTimer_.start(NewsMilliseconds);
    EnableCommands();
}

void TBatchWindow::TakeNews() {
    // A call queued by a run that has since been replaced can still arrive. It finds either no
    // run, or the new one, whose news it merely takes a little early.
    if (!run_) return;
    const TBatchNews news = run_->Take();
    Table.Apply(news);
    // A plan's progress is not shown: the status keeps "planning..." until the summary comes.
    if (working_ && news.progress) {
        StatusLabel.ShowProgress(QString::fromStdString(*news.progress), static_cast<int>(news.share * 100));
        ProgressBar.setValue(static_cast<int>(news.share * ProgressSteps));
    }
    // The run sets this flag after all it has to tell, so the news that carries it is the last and
    // the table now holds everything.
    if (!news.ended) return;
    // The stop flag and the report's lines belong to the run, so both are read before it is
    // released.
    const bool stopped = run_->Stopped();
    const bool worked = working_;
    for (const auto& line : run_->JsonLines()) reportLines_.push_back(QString::fromStdString(line));
    run_.reset();
    newsTimer_.stop();
    const TBatchTable::TUnfinished unfinished = Table.EndRun(stopped && worked);
    working_ = false;
    const QString summary = news.summary ? TextFromNativeBytes(*news.summary) : QString();
    if (worked) {
        // The last progress told may fall short of the whole, so a finished run fills the bar. A
        // stopped one leaves it where it got to.
        if (!stopped) ProgressBar.setValue(ProgressSteps);
        // A stopped run may read "stopped: 41 combined, 3 stopped (1 while writing, 2 not
        // started)": the batch's own summary, then the rows EndRun closed.
        StatusLabel.ShowText(stopped ? QStringLiteral("stopped: ") + summary + UnfinishedText(unfinished) : summary);
    } else {
        StatusLabel.ShowText(QStringLiteral("plan: ") + summary);
    }
    EnableCommands();
    emit RunEnded();
    // The second half of a close asked for during the work. It comes last, when the run is gone
    // and closeEvent can go through.
    if (closeRequested_) close();
}

void TBatchWindow::EnableCommands() {
    const bool working = IsWorking();
    std::vector<std::pair<QWidget*, bool>> states;
    // The box for rows that need attention is not among these: filtering stays possible during the
    // work.
    for (QWidget* choice : std::initializer_list<QWidget*>{&AddFolderButton, &AddFilesButton, &ClearButton, &RecursiveBox, &ModeBox,
                                                           &BesideInputsButton, &IntoFolderButton, &ChooseFolderButton, &Md5Box,
                                                           &LoudnessBox, &MetadataBox, &ReplaceBox})
        states.emplace_back(choice, !working);
    const bool canStart = !working && !paths_.isEmpty();
    states.insert(states.end(), {{&StartButton, canStart},
                                 {&SaveReportButton, !working && !reportLines_.isEmpty()},
                                 {&StopButton, working}});
    // A focused control that is disabled hands the focus on, control by
    // control, each announced: it goes where the keys go on first.
    QWidget* const refuge = working ? &StopButton : canStart ? static_cast<QWidget*>(&StartButton) : &TableView;
    // Three passes, in this order: enable first, because a disabled control cannot take the focus;
    // then move the focus off a control about to be disabled; only then disable.
    for (const auto& [control, enabled] : states)
        if (enabled) control->setEnabled(true);
    QWidget* const focused = focusWidget();
    for (const auto& [control, enabled] : states)
        if (!enabled && control == focused) refuge->setFocus();
    for (const auto& [control, enabled] : states)
        if (!enabled) control->setEnabled(false);
}

void TBatchWindow::TellCellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    // Without a screen reader or the like listening, the comparing below would be work for nobody.
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&TableView);
    QAccessibleTableInterface* cells = view != nullptr ? view->tableInterface() : nullptr;
    if (cells == nullptr) return;
    // A screen reader keeps the cells' texts it has read: each that the work
    // changes is told anew, where the view shows it now (sorted or filtered).
    if (toldCells_.size() < static_cast<std::size_t>(Table.rowCount())) toldCells_.resize(static_cast<std::size_t>(Table.rowCount()));
    // These are rows of Table, not of the view; they are mapped only when a cell has to be told.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (std::size_t told = 0; told < ToldColumns.size(); ++told) {
            const int column = ToldColumns[told];
            if (column < topLeft.column() || column > bottomRight.column()) continue;
            const QModelIndex cell = Table.index(row, column);
            QString& last = toldCells_[static_cast<std::size_t>(row)][told];
            const QString now = cell.data().toString();
            // The range given spans from the first changed row to the last. With changes in rows 3
            // and 900 alone, 898 rows are walked, and this test keeps the unchanged ones silent.
            if (now == last) continue;
            last = now;
            const QModelIndex shown = Filter.mapFromSource(cell);
            // The filter hides this row, so the view has no cell to tell of. Its text is noted all
            // the same.
            if (!shown.isValid()) continue;
            if (QAccessibleInterface* face = cells->cellAt(shown.row(), shown.column())) {
                QAccessibleEvent changed(face, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&changed);
            }
        }
    }
}

void TBatchWindow::AddFolderClick() {
    if (IsWorking()) return;
    TFileDialog dialog{TFileDialog::TKind::Folder, {}, {}, lastFolder_, QStringLiteral("Add folder"), {}};
    // A cancelled dialog changes nothing. AddPaths is given no mode, so the one chosen stays.
    if (desktop_.Execute(this, dialog)) AddPaths({dialog.fileName});
}

void TBatchWindow::AddFilesClick() {
    if (IsWorking()) return;
    TFileDialog dialog{TFileDialog::TKind::Files, QStringLiteral("WAV files (*.wav *.WAV);;All files (*)"), {}, lastFolder_,
                       QStringLiteral("Add files"), {}};
    if (desktop_.Execute(this, dialog)) AddPaths(dialog.fileNames);
}

void TBatchWindow::ClearClick() {
    if (IsWorking()) return;
    paths_.clear();
    Begin(true);
    // Has to follow Begin, which returns early without paths and leaves the status as it was,
    // perhaps still "planning...".
    StatusLabel.ShowText(EmptyText);
}

void TBatchWindow::ChooseFolderClick() {
    if (IsWorking()) return;
    TFileDialog dialog{TFileDialog::TKind::Folder, {}, {}, outputFolder_.isEmpty() ? lastFolder_ : outputFolder_,
                       QStringLiteral("Output folder"), {}};
    if (!desktop_.Execute(this, dialog)) return;
    outputFolder_ = dialog.fileName;
    OutputFolderLabel.setText(outputFolder_);
    // Checking the button fires its toggled signal and so plans. When it is checked already there
    // is no signal, and the plan has to be started here.
    if (IntoFolderButton.isChecked()) Begin(true);
    else IntoFolderButton.setChecked(true);  // plans again
}

void TBatchWindow::StartClick() {
    if (IsWorking() || paths_.isEmpty()) return;
    // The plan tolerates a missing folder, the work does not: it would write beside the inputs
    // although the user chose otherwise.
    if (IntoFolderButton.isChecked() && outputFolder_.isEmpty()) {
        desktop_.ShowMessage(this, QStringLiteral("Choose the folder the outputs go into."));
        return;
    }
    if (ReplaceBox.isChecked()) {
        // Must be asked before Begin, which turns the planned rows into waiting ones that are not
        // counted. With nothing to replace, no question is put.
        const int existing = Table.ExistingOutputs();
        if (existing > 0 &&
            !desktop_.Ask(this, existing == 1 ? QStringLiteral("1 existing file will be replaced. Replace it?")
                                              : QStringLiteral("%1 existing files will be replaced. Replace them?").arg(existing)))
            return;
    }
    Begin(false);
}

void TBatchWindow::StopClick() {
    // With no work running, Escape does nothing; a plan is not stopped from here.
    if (!IsWorking()) return;
    // Only asks for the stop and returns. The run goes on to its next block, and TakeNews then
    // shows the end.
    run_->Stop();
    StatusLabel.ShowText(QStringLiteral("stopping..."));
}

void TBatchWindow::SaveReportClick() {
    if (IsWorking() || reportLines_.isEmpty()) return;
    TFileDialog dialog{TFileDialog::TKind::Save, QStringLiteral("JSON Lines (*.jsonl)"), QStringLiteral("jsonl"),
                       QDir(lastFolder_).filePath(QStringLiteral("twinlace-report.jsonl")), QStringLiteral("Save report"), {}};
    if (!desktop_.Execute(this, dialog)) return;
    // Written whole or not at all: a report that exists is replaced only once the new one is complete.
    QSaveFile file(dialog.fileName);
    if (file.open(QIODevice::WriteOnly)) {
        for (const QString& line : reportLines_) file.write(line.toUtf8() + '\n');
        // QSaveFile remembers a failed write and lets commit fail, so the writes above need no
        // test of their own. A failed open or commit comes to the message below.
        if (file.commit()) return;
    }
    desktop_.ShowError(this, QStringLiteral("Cannot save the report as %1: %2.").arg(dialog.fileName, file.errorString()));
}

void TBatchWindow::OpenFolderOf(const QModelIndex& index) {
    // The index comes from the view and so counts the sorted and filtered rows; mapped back, it
    // names the row in Rows().
    const QModelIndex row = Filter.mapToSource(index);
    const auto& rows = Table.Rows();
    if (!row.isValid() || row.row() >= static_cast<int>(rows.size())) return;
    const auto& inputs = rows[static_cast<std::size_t>(row.row())].facts.inputs;
    if (inputs.empty()) return;
    const QString path = TextFromPath(inputs.front());
    const QFileInfo info(path);
    // An input can be a folder itself, which is then opened; for a file it is the folder around
    // it, so "D:/mix/a.L.wav" opens "D:/mix".
    desktop_.OpenUrl(QUrl::fromLocalFile(info.isDir() ? info.absoluteFilePath() : info.absolutePath()));
}

void TBatchWindow::RememberSettings() {
    QSettings settings = Settings();
    settings.setValue(QStringLiteral("batch/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("batch/lastFolder"), lastFolder_);
    settings.setValue(QStringLiteral("batch/outputFolder"), outputFolder_);
}

void TBatchWindow::closeEvent(QCloseEvent* event) {
    // Closing during the work stops it at its next block; the window closes
    // once the run has removed what it had half written.
    if (IsWorking()) {
        // TakeNews looks at this once the run has ended and calls close again, which then passes
        // this test.
        closeRequested_ = true;
        StopClick();
        event->ignore();
        return;
    }
    // A plan does not hold up the close as the work does: it is stopped and waited for right here.
    run_.reset();
    newsTimer_.stop();
    RememberSettings();
    QWidget::closeEvent(event);
    emit Closed();
}

void TBatchWindow::dragEnterEvent(QDragEnterEvent* event) {
    // A drag not accepted here shows the user that nothing can be dropped, as during the work.
    if (!IsWorking() && !LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TBatchWindow::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    // Tested again at the drop, as the drag may have entered before the work began.
    if (IsWorking() || files.isEmpty()) return;
    event->acceptProposedAction();
    AddPaths(files);
}

}  // namespace twinlace
