#pragma once

#include "BatchRun.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace twinlace {

// The batch window's table: a row per pair, stem set or file to split, and
// per file or folder that needs a word of its own (unpaired, unreadable).
// Rows are known by their first input, so the work finds the rows its plan made.
class TBatchTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { Folder, Inputs, Output, Layout, Format, Status, Loudness, Details, ColumnCount };
    // "yes" for a row that needs the user's attention (refused, failed,
    // unpaired, stopped, or its channels show a fault).
    static constexpr int AttentionRole = Qt::UserRole + 1;

    // Where a row stands; its status text follows from it.
    enum class TPhase {
        Planned,  // the plan will do it
        Waiting,  // the work will come to it
        Working,  // being written: `percent` done
        Ended,    // the report said what became of it: facts.status
        Stopped,  // the work stopped before it ended (or never found it)
    };
    struct TRow {
        batch::TItemFacts facts;
        TPhase phase = TPhase::Ended;
        int percent = 0;
    };

    explicit TBatchTable(QObject* parent = nullptr);

    // Forgets every row.
    void Clear();
    // A new run begins over these rows: a plan (its items "planned") or the
    // work (the rows planned "waiting" until their turn).
    void BeginRun(bool planning, bool split);
    // What the run told since the last time.
    void Apply(const TBatchNews& news);
    // The rows a run ended without: being written, or not begun.
    struct TUnfinished {
        int whileWriting = 0;
        int notStarted = 0;
    };
    // The run ended: rows still waiting or working are "stopped" when it was
    // stopped, "not run" when it did not find them again.
    TUnfinished EndRun(bool stopped);

    const std::vector<TRow>& Rows() const { return rows_; }
    // The outputs of the rows planned that exist on disk now: with replacing
    // asked for, those the work will replace.
    int ExistingOutputs() const;
    // The frames of the rows planned, or waiting for the work: what its share counts against.
    std::uint64_t PlannedFrames() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static QString KeyOf(const batch::TItemFacts& facts);
    // Adds a row for each item or entry of `news` that has none yet.
    void AddRowsFor(const TBatchNews& news);
    // The row of `facts`: this run's item, or the row of its first input.
    std::size_t RowOf(const batch::TItemFacts& facts);
    QString StatusText(const TRow& row) const;
    static bool NeedsAttention(const TRow& row);
    // Repaints rows `first` to `last`, if any changed.
    void Repaint(std::optional<std::pair<std::size_t, std::size_t>> changed);

    std::vector<TRow> rows_;
    std::map<QString, std::size_t> byKey_;       // by first input
    std::map<std::size_t, std::size_t> byItem_;  // this run's items
    bool planning_ = true;
    bool split_ = false;
};

// The rows a view shows: all, or those that need attention; sorted by any column.
class TBatchRowFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TBatchRowFilter(QObject* parent = nullptr);
    void ShowOnlyAttention(bool only);
};

}  // namespace twinlace
