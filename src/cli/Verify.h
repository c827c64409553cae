#pragma once

#include "CliOptions.h"
#include "ProgressLine.h"
#include "StopSignals.h"

namespace twinlace::cli {

// Checks each file's MD5 chunk against its samples, in order: a line (or
// JSON object) per file and a summary. 1 when any does not match, has no
// chunk or cannot be read.
int RunVerify(const TVerifyRequest& request, TProgressLine& line, const TStopSignals& signals);

}  // namespace twinlace::cli
