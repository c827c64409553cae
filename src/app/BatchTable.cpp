/*
 * Keeps the batch window's rows from a plan through the work that follows it, and turns them into
 * cell text. News comes in through Apply, which first adds rows for first inputs not seen before,
 * then merges the facts and moves each row's phase; EndRun closes the rows the run never finished.
 * Calls go BeginRun, Apply as often as there is news, then EndRun. Rows are only appended until
 * Clear drops them all, so the row numbers held in both maps stay right.
 */
#include "BatchTable.h"

#include "LoudnessReport.h"
#include "PathText.h"

#include <QFileInfo>

#include <algorithm>
#include <filesystem>

namespace twinlace {
namespace {

// "a.L.wav + a.R.wav" for two, "mix.L.wav + 5 more" for more.
QString Names(const std::vector<std::filesystem::path>& paths) {
    if (paths.empty()) return {};
    const QString first = TextFromPath(paths.front().filename());
    if (paths.size() == 1) return first;
    if (paths.size() == 2) return first + QStringLiteral(" + ") + TextFromPath(paths[1].filename());
    return first + QStringLiteral(" + %1 more").arg(paths.size() - 1);
}

QString FormatOf(const batch::TItemFacts& facts) {
    // A rate of 0 stands for a format not known, so the cell stays empty rather than reading "0
    // Hz".
    if (facts.rate == 0) return {};
    return QStringLiteral("%1 Hz, %2, %3 ch").arg(facts.rate).arg(QString::fromStdString(facts.sampleFormat)).arg(facts.channels);
}

// "-23.0 LUFS, -1.2 dBTP": the figures a delivery is checked against first.
QString LoudnessOf(const TLoudness& loudness) {
    return QString::fromStdString(batch::FigureText(loudness.integrated, "LUFS") + ", " + batch::FigureText(loudness.truePeak, "dBTP"));
}

// Why the row is what it is, then each fault the channel check found.
QString DetailsOf(const batch::TItemFacts& facts) {
    QStringList lines;
    if (!facts.message.empty()) lines.push_back(TextFromNativeBytes(facts.message));
    for (const auto& finding : facts.findings) lines.push_back(TextFromNativeBytes(finding));
    return lines.join(QStringLiteral("; "));
}

// Widens `changed` to hold `row`.
void Include(std::optional<std::pair<std::size_t, std::size_t>>& changed, std::size_t row) {
    // Rows 4, 9 and then 2 give the range 2 to 9: the rows between are repainted too, for the
    // price of one signal.
    changed = changed ? std::pair{std::min(changed->first, row), std::max(changed->second, row)} : std::pair{row, row};
}

QString Lines(const std::vector<std::filesystem::path>& paths) {
    QStringList lines;
    for (const auto& path : paths) lines.push_back(TextFromPath(path));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

TBatchTable::TBatchTable(QObject* parent) : QAbstractTableModel(parent) {}

void TBatchTable::Clear() {
    beginResetModel();
    rows_.clear();
    byKey_.clear();
    byItem_.clear();
    endResetModel();
}

// Item numbers belong to one run, so their map starts empty each time; the map by first input
// stays, and through it the work finds the rows of its plan.
void TBatchTable::BeginRun(bool planning, bool split) {
    planning_ = planning;
    split_ = split;
    byItem_.clear();
    // Without the test for no rows, rows_.size() - 1 below would wrap round to a huge row number.
    if (planning || rows_.empty()) return;
    for (auto& row : rows_)
        if (row.phase == TPhase::Planned) row.phase = TPhase::Waiting;
    Repaint(std::pair{std::size_t{0}, rows_.size() - 1});
}

// Items without inputs share the empty key, and so share one row.
QString TBatchTable::KeyOf(const batch::TItemFacts& facts) {
    return facts.inputs.empty() ? QString() : TextFromPath(facts.inputs.front());
}

// Expects AddRowsFor to have gone through the same news first: at() throws for a key without a
// row. Noting the item number here is what lets Apply place frame counts, which come with a number
// and no path. Item 0 means no number and is looked up by its key each time.
std::size_t TBatchTable::RowOf(const batch::TItemFacts& facts) {
    if (facts.item != 0) {
        if (const auto known = byItem_.find(facts.item); known != byItem_.end()) return known->second;
    }
    const std::size_t row = byKey_.at(KeyOf(facts));
    if (facts.item != 0) byItem_[facts.item] = row;
    return row;
}

void TBatchTable::AddRowsFor(const TBatchNews& news) {
    std::vector<const batch::TItemFacts*> added;
    for (const auto& told : news.items) {
        if (told.facts.item != 0 && byItem_.count(told.facts.item) != 0) continue;
        // The key reserves the row number its row will get: with 10 rows in the table and 2
        // waiting in `added`, the next new key maps to 12. A key told twice in the same news fails
        // to insert the second time and adds no second row.
        if (byKey_.try_emplace(KeyOf(told.facts), rows_.size() + added.size()).second) added.push_back(&told.facts);
    }
    if (added.empty()) return;
    // One insertion for all: a view and its sorting filter take thousands of rows in one go.
    beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows_.size() + added.size()) - 1);
    // Ended is only a start value: the loop in Apply sets the phase of each row added here.
    for (const auto* facts : added) rows_.push_back({*facts, TPhase::Ended, 0});
    endInsertRows();
}

void TBatchTable::Repaint(std::optional<std::pair<std::size_t, std::size_t>> changed) {
    if (changed)
        emit dataChanged(index(static_cast<int>(changed->first), 0), index(static_cast<int>(changed->second), ColumnCount - 1));
}

// Items go before frames, for two reasons: they tie item numbers to rows, and an entry that ends a
// row in this same news keeps the frame counts from setting it back to working.
void TBatchTable::Apply(const TBatchNews& news) {
    AddRowsFor(news);
    std::optional<std::pair<std::size_t, std::size_t>> changed;
    for (const auto& [reported, facts] : news.items) {
        const std::size_t row = RowOf(facts);
        TRow& shown = rows_[row];
        // What the plan found stays where this time tells less (an item failed before planning).
        batch::TItemFacts told = facts;
        if (told.rate == 0) {
            told.rate = shown.facts.rate;
            // The old facts may be moved from, as they are overwritten whole below.
            told.sampleFormat = std::move(shown.facts.sampleFormat);
            told.channels = shown.facts.channels;
            told.frames = shown.facts.frames;
        }
        if (told.outputs.empty()) told.outputs = std::move(shown.facts.outputs);
        shown.facts = std::move(told);
        // Reads `facts`, not `told`, which has just been moved from.
        const bool planned = facts.status == "would combine" || facts.status == "would split";
        // An item just found is planned in a plan and waiting in the work. A reported one has
        // ended, except in a dry run, whose "would combine" or "would split" leaves it planned.
        shown.phase = !reported ? (planning_ ? TPhase::Planned : TPhase::Waiting) : planned ? TPhase::Planned : TPhase::Ended;
        Include(changed, row);
    }
    for (const auto& [item, frames] : news.frames) {
        const auto known = byItem_.find(item);
        if (known == byItem_.end()) continue;
        TRow& shown = rows_[known->second];
        if (shown.phase != TPhase::Waiting && shown.phase != TPhase::Working) continue;  // ended meanwhile
        const auto [done, all] = frames;
        shown.phase = TPhase::Working;
        // Multiplied before dividing, as whole numbers: 1 of 3 frames gives 33, where dividing
        // first would give 0. An item without frames counts as done.
        shown.percent = all > 0 ? static_cast<int>(100 * done / all) : 100;
        Include(changed, known->second);
    }
    Repaint(changed);
}

// Rows still planned or already ended are left alone. A stopped run with one row at 40 % and two
// waiting returns 1 and 2, and all three rows become Stopped.
TBatchTable::TUnfinished TBatchTable::EndRun(bool stopped) {
    std::optional<std::pair<std::size_t, std::size_t>> changed;
    TUnfinished unfinished;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        TRow& shown = rows_[row];
        if (shown.phase != TPhase::Waiting && shown.phase != TPhase::Working) continue;
        const bool writing = shown.phase == TPhase::Working;
        ++(writing ? unfinished.whileWriting : unfinished.notStarted);
        shown.facts.message = writing   ? "stopped while writing: nothing of it was kept"
                              : stopped ? "not started"
                                        : "no longer found when the run came to it";
        shown.facts.status = stopped ? "stopped" : "not run";
        shown.phase = TPhase::Stopped;
        Include(changed, row);
    }
    Repaint(changed);
    return unfinished;
}

QString TBatchTable::StatusText(const TRow& row) const {
    switch (row.phase) {
    case TPhase::Planned: return QStringLiteral("planned");
    case TPhase::Waiting: return QStringLiteral("waiting");
    case TPhase::Working: return QStringLiteral("%1 %2 %").arg(QLatin1String(split_ ? "splitting" : "combining")).arg(row.percent);
    case TPhase::Ended:
    case TPhase::Stopped: return QString::fromStdString(row.facts.status);
    }
    return {};
}

// Findings count in any phase, so a channel fault shows up as soon as the plan tells of it; the
// status words count only once the row has ended.
bool TBatchTable::NeedsAttention(const TRow& row) {
    const std::string& status = row.facts.status;
    return row.phase == TPhase::Stopped || !row.facts.findings.empty() ||
           (row.phase == TPhase::Ended && (status == "refused" || status == "failed" || status == "unpaired"));
}

// Asks the disk anew at each call. Call it before the work begins: BeginRun turns planned rows
// into waiting ones, which are not counted here.
int TBatchTable::ExistingOutputs() const {
    int existing = 0;
    for (const auto& row : rows_) {
        if (row.phase != TPhase::Planned) continue;
        for (const auto& output : row.facts.outputs) existing += QFileInfo::exists(TextFromPath(output)) ? 1 : 0;
    }
    return existing;
}

// Waiting rows count as well because the window calls BeginRun before it builds the request that
// asks for this sum.
std::uint64_t TBatchTable::PlannedFrames() const {
    std::uint64_t frames = 0;
    for (const auto& row : rows_)
        if (row.phase == TPhase::Planned || row.phase == TPhase::Waiting) frames += static_cast<std::uint64_t>(row.facts.frames);
    return frames;
}

int TBatchTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TBatchTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TBatchTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const TRow& row = rows_[static_cast<std::size_t>(index.row())];
    const batch::TItemFacts& facts = row.facts;
    // Words rather than a bool, for the row filter to match as text.
    if (role == AttentionRole) return QLatin1String(NeedsAttention(row) ? "yes" : "no");
    if (role == Qt::ToolTipRole) {
        switch (index.column()) {
        case Inputs: return Lines(facts.inputs);
        case Output: return Lines(facts.outputs);
        case Loudness: return facts.loudness ? QString::fromStdString(batch::LoudnessText(*facts.loudness)) : QString();
        case Details: return DetailsOf(facts);
        default: return {};
        }
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case Folder: return facts.inputs.empty() ? QString() : TextFromPath(facts.inputs.front().parent_path());
    case Inputs: return Names(facts.inputs);
    case Output: return Names(facts.outputs);
    case Layout: return QString::fromStdString(facts.layout);
    case Format: return FormatOf(facts);
    case Status: return StatusText(row);
    case Loudness: return facts.loudness ? LoudnessOf(*facts.loudness) : QString();
    case Details: return DetailsOf(facts);
    default: return {};
    }
}

QVariant TBatchTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // In the order of TColumn: section 2 is "Output". A new column needs its title at the same
    // place.
    static const char* const titles[ColumnCount] = {"Folder", "Inputs", "Output", "Layout", "Format", "Status", "Loudness", "Details"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}

TBatchRowFilter::TBatchRowFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    // The proxy looks at column 0 by default, which is enough: the model answers this role alike
    // for every column of a row.
    setFilterRole(TBatchTable::AttentionRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void TBatchRowFilter::ShowOnlyAttention(bool only) {
    // An empty pattern matches every row.
    setFilterFixedString(only ? QStringLiteral("yes") : QString());
}

}  // namespace twinlace
