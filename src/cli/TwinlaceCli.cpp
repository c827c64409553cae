// twinlace-cli: the window's combine for scripts and terminals.
#include "BuildSettings.h"
#include "Batch.h"
#include "CliOptions.h"
#include "CombineJob.h"
#include "Console.h"
#include "Messages.h"
#include "ProgressLine.h"
#include "StopSignals.h"
#include "WaveDescription.h"
#include "WaveError.h"
#include "WaveInfo.h"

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

enum ExitCode { Written = 0, Refused = 1, BadUsage = 2 };

int Combine(const cli::TCombineRequest& request, cli::TProgressLine& line, const std::atomic<bool>& stop) {
    TCombineSettings settings;
    settings.carryMetadata = request.metadata;
    const auto planned = PlanCombine({request.left, request.right}, request.output, settings);
    if (const auto* refusal = std::get_if<TRefusal>(&planned)) {
        line.Say(refusal->message);
        return Refused;
    }
    const auto& plan = std::get<TCombinePlan>(planned);
    if (plan.outputState == TOutputState::Exists && !request.force) {
        line.Say("Output file " + messages::ExistsUseForce(request.output));
        return Refused;
    }
    RunCombine(plan, line.Frames(), &stop);
    line.Clear();
    for (const auto& warning : plan.warnings) line.Say(warning);
    if (!request.quiet)
        std::cout << "Wrote " << messages::ShownPath(request.output) << " (" << plan.format.frames << " frames, "
                  << plan.format.sampleRate << " Hz, " << DescribeSamples(ReadWaveInfo(request.output)) << ")\n";
    return Written;
}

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
    if (const auto* error = std::get_if<cli::TUsageError>(&request)) {
        std::cerr << "twinlace-cli: " << error->message << "\nTry 'twinlace-cli --help'.\n";
        return BadUsage;
    }
    const cli::TStopSignals signals;
    const auto* batch = std::get_if<cli::TBatchRequest>(&request);
    const auto* combine = std::get_if<cli::TCombineRequest>(&request);
    cli::TProgressLine line(!(batch ? batch->quiet : combine->quiet) && cli::console::StderrIsTerminal());
    try {
        if (batch) return cli::RunBatch(*batch, line, signals);
        return Combine(*combine, line, signals.Requested());
    } catch (const TCancelled& stopped) {
        line.Say(stopped.what());
        return signals.ExitStatus();
    } catch (const std::exception& failure) {
        line.Say(failure.what());
        return Refused;
    }
}
