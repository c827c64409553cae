#pragma once

#include "BatchScan.h"
#include "CliOptions.h"
#include "ProgressLine.h"

#include <cstddef>
#include <string>

// What a batch of combines and a batch of splits share around their own
// work: the output folder, the scan and its leftovers, and report lines.
namespace twinlace::cli {

// One line of a batch's report on stdout, clear of the progress line, its
// control characters escaped.
void Say(TProgressLine& line, const std::string& text);

// Makes the request's output folder as `mkdir -p` would, unless a dry run;
// false, after a failed line, when it cannot.
bool MakeOutputFolder(const TBatchRequest& request, TProgressLine& line);

// The request's files, after clearing the stand-ins that killed runs left
// in its folders (each named).
TFound ScanAndClear(const TBatchRequest& request, TProgressLine& line);

// The scan's failed lines, each counted in `failed`, and with -v the links
// it did not follow.
void ReportScan(const TFound& found, const TBatchRequest& request, TProgressLine& line, int& failed);

// A refusal as a batch line states it: the batch goes on, so it does not
// say it aborts.
std::string WithoutAborting(std::string message);

// The summary's last words: ", 2 links not followed", or nothing.
std::string LinksNotFollowed(std::size_t count);

}  // namespace twinlace::cli
