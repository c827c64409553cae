#include "BatchTable.h"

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
    if (facts.rate == 0) return {};
    return QStringLiteral("%1 Hz, %2, %3 ch").arg(facts.rate).arg(QString::fromStdString(facts.sampleFormat)).arg(facts.channels);
}

// The table's word for a status of the report, and whether it needs attention.
std::pair<QString, bool> StatusOf(const std::string& reported) {
    if (reported == "would combine" || reported == "would split") return {QStringLiteral("planned"), false};
    const bool attention = reported == "refused" || reported == "failed" || reported == "unpaired";
    return {QString::fromStdString(reported), attention};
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

void TBatchTable::BeginRun(bool planning, bool split) {
    planning_ = planning;
    split_ = split;
    byItem_.clear();
    if (planning || rows_.empty()) return;
    for (auto& row : rows_)
        if (row.status == QLatin1String("planned")) row.status = QStringLiteral("waiting");
    emit dataChanged(index(0, Status), index(static_cast<int>(rows_.size()) - 1, Status));
}

QString TBatchTable::KeyOf(const batch::TItemFacts& facts) {
    return facts.inputs.empty() ? QString() : TextFromPath(facts.inputs.front());
}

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
        if (byKey_.try_emplace(KeyOf(told.facts), rows_.size() + added.size()).second) added.push_back(&told.facts);
    }
    if (added.empty()) return;
    // One insertion for all: a view and its sorting filter take thousands of rows in one go.
    beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows_.size() + added.size()) - 1);
    for (const auto* facts : added) rows_.push_back({*facts, {}, false});
    endInsertRows();
}

void TBatchTable::Changed(std::size_t row) {
    firstChanged_ = anyChanged_ ? std::min(firstChanged_, row) : row;
    lastChanged_ = anyChanged_ ? std::max(lastChanged_, row) : row;
    anyChanged_ = true;
}

void TBatchTable::Apply(const TBatchNews& news) {
    AddRowsFor(news);
    anyChanged_ = false;
    for (const auto& [reported, facts] : news.items) {
        const std::size_t row = RowOf(facts);
        TRow& shown = rows_[row];
        const batch::TItemFacts before = shown.facts;
        shown.facts = facts;
        if (facts.rate == 0 && before.rate != 0) {  // not planned this time: what the plan found stays
            shown.facts.rate = before.rate;
            shown.facts.sampleFormat = before.sampleFormat;
            shown.facts.channels = before.channels;
        }
        if (shown.facts.outputs.empty()) shown.facts.outputs = before.outputs;
        if (reported) std::tie(shown.status, shown.attention) = StatusOf(facts.status);
        else std::tie(shown.status, shown.attention) = std::pair{QString::fromLatin1(planning_ ? "planned" : "waiting"), false};
        Changed(row);
    }
    for (const auto& [item, frames] : news.frames) {
        const auto known = byItem_.find(item);
        if (known == byItem_.end()) continue;
        TRow& shown = rows_[known->second];
        if (shown.status != QLatin1String("waiting") && !shown.status.endsWith(QLatin1String(" %"))) continue;  // ended meanwhile
        const auto [done, all] = frames;
        const int percent = all > 0 ? static_cast<int>(100 * done / all) : 100;
        shown.status = QStringLiteral("%1 %2 %").arg(QLatin1String(split_ ? "splitting" : "combining")).arg(percent);
        Changed(known->second);
    }
    if (anyChanged_)
        emit dataChanged(index(static_cast<int>(firstChanged_), 0), index(static_cast<int>(lastChanged_), ColumnCount - 1));
}

void TBatchTable::EndRun(bool stopped) {
    anyChanged_ = false;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        TRow& shown = rows_[row];
        const bool working = shown.status.endsWith(QLatin1String(" %"));
        if (!working && shown.status != QLatin1String("waiting")) continue;
        shown.status = QLatin1String(stopped ? "stopped" : "not run");
        shown.facts.message = working ? "stopped while writing: nothing of it was kept"
                              : stopped ? "not started"
                                        : "no longer found when the run came to it";
        shown.attention = true;
        Changed(row);
    }
    if (anyChanged_)
        emit dataChanged(index(static_cast<int>(firstChanged_), 0), index(static_cast<int>(lastChanged_), ColumnCount - 1));
}

int TBatchTable::ExistingOutputs() const {
    int existing = 0;
    for (const auto& row : rows_) {
        if (row.status != QLatin1String("planned") && row.status != QLatin1String("skipped")) continue;
        for (const auto& output : row.facts.outputs) existing += QFileInfo::exists(TextFromPath(output)) ? 1 : 0;
    }
    return existing;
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
    if (role == AttentionRole) return QLatin1String(row.attention ? "yes" : "no");
    if (role == Qt::ToolTipRole) {
        switch (index.column()) {
        case Inputs: return Lines(facts.inputs);
        case Output: return Lines(facts.outputs);
        case Details: return TextFromNativeBytes(facts.message);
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
    case Status: return row.status;
    case Details: return TextFromNativeBytes(facts.message);
    default: return {};
    }
}

QVariant TBatchTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const titles[ColumnCount] = {"Folder", "Inputs", "Output", "Layout", "Format", "Status", "Details"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}

TBatchRowFilter::TBatchRowFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    setFilterRole(TBatchTable::AttentionRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void TBatchRowFilter::ShowOnlyAttention(bool only) {
    setFilterFixedString(only ? QStringLiteral("yes") : QString());
}

}  // namespace twinlace
