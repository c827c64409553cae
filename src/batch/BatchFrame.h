#pragma once

#include "BatchProgress.h"
#include "BatchReport.h"
#include "BatchScan.h"
#include "BatchRequest.h"

#include <twinlace/FileNames.h>
#include <twinlace/FileState.h>
#include <twinlace/WorkLock.h>
#include <twinlace/Messages.h>
#include <twinlace/OutputHeader.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a batch of combines and a batch of splits share around their own
// work: the output folder, the scan and its leftovers, the shard, and the
// report's common entries.
namespace twinlace::batch {

// Whether the item known by `key` is this run's: always without a shard.
bool OwnShare(const TBatchRequest& request, const std::filesystem::path& key);

// Seams through which tests act at given moments of a batch, never by
// sleeping: as each group of files is found, as each item's turn comes
// (before its files are checked again), and as its work writes a block.
struct TBatchSeams {
    std::function<void(const std::vector<TCandidate>& found)> scanned;
    std::function<void(const std::filesystem::path& firstInput)> turn;
    std::function<void()> writing;
};

// Feeds a batch its entries a group of files at a time: the scan's notes that
// fall to this run's share, then what `expand` makes of the group.
template <typename TEntry>
class TEntryFeed {
public:
    using TExpand = std::function<void(TFileGroup&, std::deque<TEntry>&)>;
    TEntryFeed(TScan& scan, const TBatchRequest& request, const TBatchSeams& seams, TExpand expand)
        : scan_(scan), request_(request), seams_(seams), expand_(std::move(expand)) {}

    bool Next(TEntry& entry) {
        while (pending_.empty() && !finished_) {
            std::vector<TScanNote> notes;
            auto group = scan_.Next(notes);
            for (auto& note : notes)
                if (OwnShare(request_, note.path)) pending_.emplace_back(std::move(note));
            if (!group) {
                finished_ = true;
                break;
            }
            if (seams_.scanned) seams_.scanned(group->candidates);
            expand_(*group, pending_);
        }
        if (pending_.empty()) return false;
        entry = std::move(pending_.front());
        pending_.pop_front();
        return true;
    }

private:
    TScan& scan_;
    const TBatchRequest& request_;
    const TBatchSeams& seams_;
    TExpand expand_;
    std::deque<TEntry> pending_;
    bool finished_ = false;
};

// Holds an item's `folders` (as its paths spell them) for its work, each
// checked to be the folder the scan found there; the message of the first
// that changed. A folder the scan did not find (a dry run's output folder,
// still to be made) is left alone.
std::optional<std::string> HoldFolders(const std::vector<std::filesystem::path>& folders, const TFoundFolders& found,
                                       std::vector<std::shared_ptr<THeldFolder>>& held);

// Marks `file`, an item's first input, as this run's while `lock` lives
// (never in a dry run, which writes nothing); why the item is left to another
// run that has it.
std::optional<std::string> TakeForWork(const TBatchRequest& request, const std::filesystem::path& file,
                                       std::optional<TWorkLock>& lock);

// Why an item waits for a later run: the first of its inputs (each with its
// state as planned) that changed within the request's settling time.
std::optional<std::string> Unsettled(const TBatchRequest& request, const std::vector<std::pair<std::filesystem::path, TFileState>>& inputs);

// The counter an item's work reports its frames to: the batch's progress, the
// report's for the item (told 0 at once), and the tests' seam.
TFramesProgress ItemCounter(TBatchProgress& progress, std::uint64_t bytesPerFrame, TBatchReport& report, std::size_t item,
                            std::int64_t frames, const TBatchSeams& seams);

// What a batch counts for its summary.
struct TTally {
    int done = 0, refused = 0, failed = 0, skipped = 0, unpaired = 0, notFollowed = 0;
    int unmarked = 0;  // WAV files that join nothing and carry no marker
    int faulty = 0;    // files checked whose channels show a fault
};

// Makes the request's output folder as `mkdir -p` would, unless a dry run;
// false, after a failed entry counted in `tally`, when it cannot: the run
// then ends with its summary, as every run does.
bool MakeOutputFolder(const TBatchRequest& request, TBatchReport& report, TTally& tally);

// A note of the scan as its report entry: a failure (counted), a link not
// followed (counted, named with -v), or a stand-in that a stopped run left,
// removed now (or named as one a run would remove, in a dry run).
void ReportNote(const TScanNote& note, const TBatchRequest& request, TBatchReport& report, TTally& tally);

// The facts of an entry about `paths` alone: a note, an unpaired file.
TItemFacts FactsOf(std::string_view status, std::vector<std::filesystem::path> paths, std::string message = {});

// Whether an entry asks for work or attention: a shard with none has nothing to do.
inline bool IsWork(const TScanNote& note) {
    return note.kind == TScanNote::TKind::Failed;
}

// A format as the JSON report states it: "24-bit", "32-bit float".
std::string FormatText(const TOutputFormat& format);

// How an item of a batch ended, or will as far as planning tells: done
// (combined or split), refused, failed or skipped; or stopped by a signal.
enum class TOutcome { Done, Refused, Failed, Skipped, Stopped };

// The job of a file the scan found, numbered in the scan's order, when it
// falls to this run's share and is a WAV file or was named as one; one named
// that has no WAV name is skipped at once.
template <typename TJob>
std::optional<TJob> FileJob(const TCandidate& candidate, const TFileGroup& group, const TBatchRequest& request,
                            std::size_t& items, TBatchProgress& progress) {
    if (!OwnShare(request, candidate.path)) return std::nullopt;
    if (!HasWavName(candidate.path) && !candidate.named) return std::nullopt;
    TJob job;
    job.item = ++items;
    job.input = candidate.path;
    job.folders = group.folders;
    if (HasWavName(candidate.path)) {
        progress.ItemFound();
    } else {
        job.outcome = TOutcome::Skipped;
        job.message = messages::NotAWaveFile(candidate.path);
    }
    return job;
}

// Runs an item's planned work (a combine or a split) and tells how it ended,
// and why when not done: stopped by a signal, skipped when another program
// took an output's name meanwhile, or failed.
std::pair<TOutcome, std::string> RunItem(const std::function<void()>& work);

// What a batch's items are: the word for one done ("combined", "split") and
// one planned ("to combine"), whether files are paired (then unpaired ones
// are counted), and whether they are checked (then those with faults are).
struct TBatchKind {
    std::string_view done;
    std::string_view planned;
    bool pairs = false;
    bool checks = false;
};

// The summary as a line ("shard 1/4: 3 combined, 0 refused, ..." or
// "shard 2/4: nothing to do"; none under -q or after a signal) or as a JSON
// object; gives the batch's exit status.
int Summarise(const TBatchRequest& request, TBatchReport& report, const TBatchStop& stop, const TTally& tally,
              const TBatchKind& kind, bool nothingToDo, std::chrono::steady_clock::time_point start);

}  // namespace twinlace::batch
