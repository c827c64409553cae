#pragma once

#include "CliOptions.h"
#include "ProgressLine.h"
#include "StopSignals.h"

namespace twinlace::cli {

// Finds the pairs and sets in the request's paths and combines them, up to
// `request.jobs` at once, with the probe, checks and writer of a single
// combine. Reports a line for each pair or set and each unpaired file, then a
// summary; gives the exit status.
int RunBatch(const TBatchRequest& request, TProgressLine& line, const TStopSignals& signals);

}  // namespace twinlace::cli
