#pragma once

#include "CliOptions.h"
#include "ProgressLine.h"

#include <atomic>

namespace twinlace::cli {

// One combine as the command line asks it: a pair as given, or one set of
// channel files put in order by their markers or a named layout. Says what it
// wrote (or why not) and gives the exit status: 0 written, 1 refused.
int RunCombineRequest(const TCombineRequest& request, TProgressLine& line, const std::atomic<bool>& stop);

}  // namespace twinlace::cli
