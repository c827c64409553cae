/*
 * Takes one combine from request to result: settle the order and settings, plan, then run. A
 * refusal from ordering or planning, or an existing output without --force, is said on stderr and
 * gives status 1 before RunCombine is called. Warnings and findings go to stderr even under quiet,
 * which silences only the details on stdout.
 */
#include "PairMode.h"

#include "CliMessages.h"
#include "LoudnessReport.h"

#include <twinlace/ChannelPairing.h>
#include <twinlace/CombineJob.h>
#include <twinlace/Messages.h>
#include <twinlace/WaveDescription.h>

#include <iostream>
#include <string>
#include <variant>
#include <vector>

namespace twinlace::cli {
namespace {

// The files in the output's order, the output and the settings of the
// request; or why its files make no layout.
struct TCombineOrder {
    std::vector<std::filesystem::path> inputs;
    std::filesystem::path output;
    TCombineSettings settings;
};

// A pair keeps its given order and has its settings built here, with markers taken from the names.
// Channel files are ordered first, and their settings come from the resulting set.
std::variant<TCombineOrder, TRefusal> OrderOf(const TCombineRequest& request) {
    if (!request.byChannels) {
        TCombineSettings settings;
        settings.carryMetadata = request.metadata;
        settings.storeMd5 = request.md5;
        settings.loudness = request.loudness;
        settings.markers = MarkersInNames(request.inputs);
        settings.refusalNames = TRefusalNames::Paths;
        return TCombineOrder{request.inputs, request.output, settings};
    }
    auto ordered = OrderChannelFiles(request.inputs, request.layout, request.force);
    if (auto* refusal = std::get_if<TRefusal>(&ordered)) return std::move(*refusal);
    auto& set = std::get<TChannelSet>(ordered);
    auto settings = SettingsFor(set, request.metadata);
    settings.storeMd5 = request.md5;
    settings.loudness = request.loudness;
    settings.refusalNames = TRefusalNames::Paths;
    // The settings are made from `set` above, before its files are moved out here; the other way
    // round SettingsFor would see a set without its files. The set's own output name serves only
    // when the request gives none.
    return TCombineOrder{std::move(set.files), request.output.empty() ? set.output : request.output, settings};
}

}  // namespace

int RunCombineRequest(const TCombineRequest& request, TProgressLine& line, const std::atomic<bool>& stop) {
    const auto ordered = OrderOf(request);
    if (const auto* refusal = std::get_if<TRefusal>(&ordered)) {
        // The hint to name a layout belongs to ordering alone; a refusal by the plan is said as it
        // stands.
        line.Say(refusal->message + (refusal->layoutWouldSettle ? std::string(words::NameTheLayout) : std::string()));
        return 1;
    }
    const auto& order = std::get<TCombineOrder>(ordered);
    auto planned = PlanCombine(order.inputs, order.output, order.settings);
    if (const auto* refusal = std::get_if<TRefusal>(&planned)) {
        line.Say(refusal->message);
        return 1;
    }
    auto& plan = std::get<TCombinePlan>(planned);
    if (plan.outputState == TOutputState::Exists && !request.force) {
        line.Say("Output file " + words::ExistsUseForce(order.output));
        return 1;
    }
    // The plan knows the output's state as it was when planned; ReplaceIf hands the same --force
    // choice to the run itself.
    const TWritten written = RunCombine(plan, ReplaceIf(request.force), line.Frames(), &stop);
    // Say clears the line too, but without warnings or findings this is the call that wipes the
    // last percentage before stdout is written.
    line.Clear();
    for (const auto& warning : plan.warnings) line.Say(warning);
    for (const auto& finding : written.findings) line.Say(finding);
    if (!request.quiet) {
        std::string layout;
        // Two channels print no layout name even when one is set; with 6 channels it follows the
        // sample description after a comma.
        if (order.settings.layout && plan.format.channels > 2) layout = ", " + order.settings.layout->name;
        std::cout << "Wrote " << messages::ShownPath(order.output) << " (" << plan.format.frames << " frames, "
                  << plan.format.sampleRate << " Hz, " << DescribeSamples(plan.format, written.container) << layout << ")\n";
        if (written.md5) std::cout << "MD5 of the samples: " << HexDigits(*written.md5) << '\n';
        if (written.loudness) std::cout << "Loudness: " << batch::LoudnessText(*written.loudness) << '\n';
    }
    return 0;
}

}  // namespace twinlace::cli
