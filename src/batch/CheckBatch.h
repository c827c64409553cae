#pragma once

#include "BatchFrame.h"
#include "BatchRequest.h"

namespace twinlace::batch {

// Measures and checks every WAV file in the request's paths, writing nothing,
// up to `request.jobs` at once: a line for each (its loudness, then each
// fault its channels show), then a summary. Exit status 1 when a file shows
// a fault or cannot be checked.
int RunChecks(const TBatchRequest& request, TBatchReport& report, const TBatchStop& stop, const TBatchSeams& seams = {});

}  // namespace twinlace::batch
