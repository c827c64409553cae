// twinlace-cli: the window's combine for scripts and terminals.
#include "BuildSettings.h"
#include "CheckBatch.h"
#include "CombineBatch.h"
#include "ConsoleReport.h"
#include "CliOptions.h"
#include "Console.h"
#include "PairMode.h"
#include "ProgressLine.h"
#include "SplitBatch.h"
#include "StopSignals.h"
#include "Verify.h"

#include <twinlace/WaveError.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace twinlace;

// A stopped run uses none of these; it returns the status derived from its signal.
enum ExitCode { Written = 0, Refused = 1, BadUsage = 2 };

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = cli::console::Arguments(argc, argv);
    const auto request = cli::ParseArguments(arguments);
    if (std::holds_alternative<cli::THelpRequest>(request)) {
        std::cout << cli::UsageText();
        return Written;
    }
    if (std::holds_alternative<cli::TVersionRequest>(request)) {
        std::cout << "twinlace-cli " << FileVersion << '\n';
        return Written;
    }
    // Usage errors go to stderr, which keeps stdout clear for scripts that read it.
    if (const auto* error = std::get_if<cli::TUsageError>(&request)) {
        std::cerr << "twinlace-cli: " << error->message << "\nTry 'twinlace-cli --help'.\n";
        return BadUsage;
    }
    // Declared outside the try block because the handler for a cancelled run still asks it for the
    // exit status.
    const cli::TStopSignals signals;
    const auto* batchRequest = std::get_if<cli::TBatchRequest>(&request);
    const auto* split = std::get_if<cli::TSplitRequest>(&request);
    const auto* verify = std::get_if<cli::TVerifyRequest>(&request);
    const auto* check = std::get_if<cli::TCheckRequest>(&request);
    const auto* combine = std::get_if<cli::TCombineRequest>(&request);
    // At most one of the pointers above is set, since the request holds a single alternative.
    // Batch, split and check requests share a base, through which their common quiet and json
    // options are read.
    const batch::TBatchRequest* batchLike = batchRequest;
    if (split) batchLike = split;
    if (check) batchLike = check;
    // The combine request is dereferenced only when all the others are null, so a new kind of
    // request must be added to this chain as well as to the calls below.
    const bool quiet = batchLike ? batchLike->quiet : verify ? verify->quiet : combine->quiet;
    cli::TProgressLine line(!quiet && cli::console::StderrIsTerminal());
    cli::TConsoleReport report(batchLike && batchLike->json, quiet, line);
    try {
        // The status is passed as a function because the signal's number is unknown until one
        // arrives.
        const batch::TBatchStop stop{signals.Requested(), [&] { return signals.ExitStatus(); }};
        if (batchRequest) return batch::RunBatch(*batchRequest, report, stop);
        if (split) return batch::RunSplits(*split, report, stop);
        if (verify) return cli::RunVerify(*verify, line, signals);
        if (check) return batch::RunChecks(*check, report, stop);
        return cli::RunCombineRequest(*combine, line, signals.Requested());
    } catch (const TCancelled& stopped) {
        line.Say(stopped.what());
        return signals.ExitStatus();
    } catch (const std::exception& failure) {
        line.Say(failure.what());
        return Refused;
    }
}
