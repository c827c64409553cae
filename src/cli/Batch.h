#pragma once

#include "CliOptions.h"
#include "ProgressLine.h"
#include "StopSignals.h"

#include "ChannelPairing.h"

#include <functional>

namespace twinlace::cli {

// Finds the pairs and sets in the request's paths and combines them, up to
// `request.jobs` at once, with the probe, checks and writer of a single
// combine. Reports a line for each pair or set and each unpaired file, then a
// summary; gives the exit status. `atTurn` is called as each set's turn comes,
// before its files are checked again: the seam through which tests change
// files between planning and combining.
using TSetTurn = std::function<void(const TChannelSet&)>;
int RunBatch(const TBatchRequest& request, TProgressLine& line, const TStopSignals& signals,
             const TSetTurn& atTurn = {});

}  // namespace twinlace::cli
