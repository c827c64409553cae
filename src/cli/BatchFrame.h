#pragma once

#include "BatchReport.h"
#include "BatchScan.h"
#include "CliOptions.h"
#include "OutputHeader.h"
#include "StopSignals.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

// What a batch of combines and a batch of splits share around their own
// work: the output folder, the scan and its leftovers, the shard, and the
// report's common entries.
namespace twinlace::cli {

// Makes the request's output folder as `mkdir -p` would, unless a dry run;
// false, after a failed entry, when it cannot.
bool MakeOutputFolder(const TBatchRequest& request, TBatchReport& report);

// The request's files, after clearing the stand-ins that killed runs left
// in its folders (each named). With a shard, the failures and links not
// followed are only those that fall to it, so that every shard of a plan
// reports each once.
TFound ScanAndClear(const TBatchRequest& request, TBatchReport& report);

// Whether the item known by `key` is this run's: always without a shard.
bool OwnShare(const TBatchRequest& request, const std::filesystem::path& key);

// The scan's failed entries, each counted in `failed`, and with -v the links
// it did not follow.
void ReportScan(const TFound& found, const TBatchRequest& request, TBatchReport& report, int& failed);

// A refusal as a batch line states it: the batch goes on, so it does not
// say it aborts.
std::string WithoutAborting(std::string message);

// A format as the JSON report states it: "24-bit", "32-bit float".
std::string FormatText(const TOutputFormat& format);

// How an item of a batch ended, or will as far as planning tells: done
// (combined or split), refused, failed or skipped; or stopped by a signal.
enum class TOutcome { Done, Refused, Failed, Skipped, Stopped };

// Runs an item's planned work (a combine or a split) and tells how it ended,
// and why when not done: stopped by a signal, skipped when another program
// took an output's name meanwhile, or failed.
std::pair<TOutcome, std::string> RunItem(const std::function<void()>& work);

// What a batch counts for its summary.
struct TTally {
    int done = 0, refused = 0, failed = 0, skipped = 0, unpaired = 0;
};

// What a batch's items are: the word for one done ("combined", "split") and
// one planned ("to combine"), and whether files are paired (then unpaired
// ones are counted).
struct TBatchKind {
    std::string_view done;
    std::string_view planned;
    bool pairs = false;
};

// The summary as a line ("shard 1/4: 3 combined, 0 refused, ..." or
// "shard 2/4: nothing to do"; none under -q or after a signal) or as a JSON
// object; gives the batch's exit status.
int Summarise(const TBatchRequest& request, TBatchReport& report, const TStopSignals& signals, const TFound& found,
              const TTally& tally, const TBatchKind& kind, bool nothingToDo, std::chrono::steady_clock::time_point start);

}  // namespace twinlace::cli
