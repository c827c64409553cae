#pragma once

#include "CliOptions.h"
#include "ProgressLine.h"
#include "StopSignals.h"
#include "BatchFrame.h"

#include <twinlace/ChannelPairing.h>

#include <functional>

namespace twinlace::cli {

// Finds the pairs and sets in the request's paths, a folder at a time, and
// combines them, up to `request.jobs` at once, with the probe, checks and
// writer of a single combine. Reports a line for each pair or set and each
// unpaired file, then a summary; gives the exit status. `seams` let tests act
// at given moments.
int RunBatch(const TBatchRequest& request, TProgressLine& line, const TStopSignals& signals,
             const TBatchSeams& seams = {});

}  // namespace twinlace::cli
