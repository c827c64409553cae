#pragma once

#include "BatchRequest.h"
#include "BatchFrame.h"

namespace twinlace::batch {

// Splits every WAV of two or more channels in the request's paths into its
// mono files, up to `request.jobs` at once. Reports a line for each file
// (split, refused, failed, skipped), then a summary; gives the exit status.
// `seams` let tests act at given moments.
int RunSplits(const TSplitRequest& request, TBatchReport& report, const TBatchStop& stop, const TBatchSeams& seams = {});

}  // namespace twinlace::batch
