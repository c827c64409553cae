#pragma once

#include "CliOptions.h"
#include "ProgressLine.h"
#include "StopSignals.h"
#include "BatchFrame.h"

namespace twinlace::cli {

// Splits every WAV of two or more channels in the request's paths into its
// mono files, up to `request.jobs` at once. Reports a line for each file
// (split, refused, failed, skipped), then a summary; gives the exit status.
// `seams` let tests act at given moments.
int RunSplits(const TSplitRequest& request, TProgressLine& line, const TStopSignals& signals,
              const TBatchSeams& seams = {});

}  // namespace twinlace::cli
