#pragma once

#include "BatchReport.h"
#include "BatchScan.h"
#include "CliOptions.h"
#include "OutputHeader.h"

#include <cstddef>
#include <string>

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

// The summary line's first words: "shard 1/4: ", or nothing.
std::string ShardPrefix(const TBatchRequest& request);

// The summary line's last words: ", 2 links not followed", or nothing.
std::string LinksNotFollowed(std::size_t count);

// A format as the JSON report states it: "24-bit", "32-bit float".
std::string FormatText(const TOutputFormat& format);

// The summary object's members that every batch has, after the counts.
void AddSummaryFacts(TJsonObject& summary, const TBatchRequest& request, const TFound& found, double seconds,
                     bool interrupted, int exitStatus);

}  // namespace twinlace::cli
