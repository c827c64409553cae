#pragma once

#include "BatchRequest.h"
#include "BatchFrame.h"

#include <twinlace/ChannelPairing.h>

#include <functional>

namespace twinlace::batch {

// Finds the pairs and sets in the request's paths, a folder at a time, and
// combines them, up to `request.jobs` at once, with the probe, checks and
// writer of a single combine. Reports each pair or set as found, then an
// entry for it and for each unpaired file, then a summary; gives the exit
// status. `seams` let tests act at given moments.
int RunBatch(const TBatchRequest& request, TBatchReport& report, const TBatchStop& stop, const TBatchSeams& seams = {});

}  // namespace twinlace::batch
