// twinlace-cli: the window's combine for scripts and terminals.
#include "BuildSettings.h"
#include "Batch.h"
#include "ChannelPairing.h"
#include "CliOptions.h"
#include "CombineJob.h"
#include "Console.h"
#include "Messages.h"
#include "ProgressLine.h"
#include "Split.h"
#include "StopSignals.h"
#include "Verify.h"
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

// The files in the output's order, the output and the settings of the
// request; or why its files make no layout.
struct TCombineOrder {
    std::vector<std::filesystem::path> inputs;
    std::filesystem::path output;
    TCombineSettings settings;
};

std::variant<TCombineOrder, TRefusal> OrderOf(const cli::TCombineRequest& request) {
    if (!request.byChannels) {
        TCombineSettings settings;
        settings.carryMetadata = request.metadata;
        settings.storeMd5 = request.md5;
        return TCombineOrder{request.inputs, request.output, settings};
    }
    auto ordered = OrderChannelFiles(request.inputs, request.layout, request.force);
    if (auto* refusal = std::get_if<TRefusal>(&ordered)) return std::move(*refusal);
    auto& set = std::get<TChannelSet>(ordered);
    auto settings = SettingsFor(set, request.metadata);
    settings.storeMd5 = request.md5;
    return TCombineOrder{std::move(set.files), request.output.empty() ? set.output : request.output, settings};
}

int Combine(const cli::TCombineRequest& request, cli::TProgressLine& line, const std::atomic<bool>& stop) {
    const auto ordered = OrderOf(request);
    if (const auto* refusal = std::get_if<TRefusal>(&ordered)) {
        line.Say(refusal->message);
        return Refused;
    }
    const auto& order = std::get<TCombineOrder>(ordered);
    auto planned = PlanCombine(order.inputs, order.output, order.settings);
    if (const auto* refusal = std::get_if<TRefusal>(&planned)) {
        line.Say(refusal->message);
        return Refused;
    }
    auto& plan = std::get<TCombinePlan>(planned);
    if (plan.outputState == TOutputState::Exists && !request.force) {
        line.Say("Output file " + messages::ExistsUseForce(order.output));
        return Refused;
    }
    plan.replaceExisting = request.force;
    const TWritten written = RunCombine(plan, line.Frames(), &stop);
    line.Clear();
    for (const auto& warning : plan.warnings) line.Say(warning);
    if (!request.quiet) {
        std::string layout;
        if (order.settings.layout && plan.format.channels > 2) layout = ", " + order.settings.layout->name;
        std::cout << "Wrote " << messages::ShownPath(order.output) << " (" << plan.format.frames << " frames, "
                  << plan.format.sampleRate << " Hz, " << DescribeSamples(ReadWaveInfo(order.output)) << layout << ")\n";
        if (written.md5) std::cout << "MD5 of the samples: " << HexDigits(*written.md5) << '\n';
    }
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
    const auto* split = std::get_if<cli::TSplitRequest>(&request);
    const auto* verify = std::get_if<cli::TVerifyRequest>(&request);
    const auto* combine = std::get_if<cli::TCombineRequest>(&request);
    const bool quiet = batch ? batch->quiet : split ? split->quiet : verify ? verify->quiet : combine->quiet;
    cli::TProgressLine line(!quiet && cli::console::StderrIsTerminal());
    try {
        if (batch) return cli::RunBatch(*batch, line, signals);
        if (split) return cli::RunSplits(*split, line, signals);
        if (verify) return cli::RunVerify(*verify, line, signals);
        return Combine(*combine, line, signals.Requested());
    } catch (const TCancelled& stopped) {
        line.Say(stopped.what());
        return signals.ExitStatus();
    } catch (const std::exception& failure) {
        line.Say(failure.what());
        return Refused;
    }
}
