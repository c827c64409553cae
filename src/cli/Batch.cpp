#include "Batch.h"

#include "BatchFrame.h"
#include "BatchProgress.h"
#include "CombineJob.h"
#include "Messages.h"
#include "OrderedRun.h"
#include "WaveError.h"
#include "WriteCheck.h"

#include <iostream>

namespace twinlace::cli {
namespace {

namespace fs = std::filesystem;

enum class TOutcome { Combined, Refused, Failed, Skipped, Stopped };

struct TJob {
    TChannelSet set;
    std::optional<TCombinePlan> plan;
    std::optional<TOutcome> outcome;  // known before combining, or once combined
    std::string message;
    std::vector<std::string> warnings;
};

// What would happen to the set, as far as it is known before combining.
void Plan(TJob& job, const TBatchRequest& request) {
    const TChannelSet& set = job.set;
    if (set.refusal) {
        job.outcome = TOutcome::Refused;
        job.message = *set.refusal;
        return;
    }
    // A name the batch made up is never written through a link, which could point anywhere.
    std::error_code error;
    if (fs::is_symlink(set.output, error)) {
        job.outcome = TOutcome::Refused;
        job.message = messages::OutputIsLink(set.output);
        return;
    }
    try {
        auto planned = PlanCombine(set.files, set.output, SettingsFor(set, request.metadata));
        if (auto* refusal = std::get_if<TRefusal>(&planned)) {
            job.outcome = TOutcome::Refused;
            job.message = std::move(refusal->message);
            return;
        }
        job.plan = std::move(std::get<TCombinePlan>(planned));
        job.plan->replaceExisting = request.force;
        if (!request.force && job.plan->outputState == TOutputState::Exists) {
            job.outcome = TOutcome::Skipped;
            job.message = messages::ExistsUseForce(set.output);
        } else if (request.dryRun) {
            // What the run would fail on, found without writing.
            if (const auto failure = CheckCanCreate(set.output)) {
                job.outcome = TOutcome::Failed;
                job.message = messages::CannotCreate(set.output, failure.message());
            }
        }
    } catch (const std::exception& failure) {
        job.outcome = TOutcome::Failed;
        job.message = failure.what();
    }
}

struct TResult {
    TOutcome outcome;
    std::string message;
    std::vector<std::string> warnings;
};

TResult Combine(const TChannelSet& set, const TBatchRequest& request, const std::atomic<bool>& stop,
                TBatchProgress& progress, const TSetTurn& atTurn) {
    if (atTurn) atTurn(set);
    // The files may have changed since the batch was planned: they are checked again as they are now.
    TJob job{set, std::nullopt, std::nullopt, {}, {}};
    Plan(job, request);
    if (job.outcome) {
        progress.ItemDone();
        return {*job.outcome, std::move(job.message), {}};
    }
    TResult result{TOutcome::Combined, {}, {}};
    try {
        RunCombine(*job.plan, progress.Counter(job.plan->format.FrameBytes()), &stop);
        result.warnings = job.plan->warnings;
    } catch (const TCancelled&) {
        result.outcome = TOutcome::Stopped;
    } catch (const TOutputTaken& taken) {
        result = {TOutcome::Skipped, taken.what(), {}};
    } catch (const std::exception& failure) {
        result = {TOutcome::Failed, failure.what(), {}};
    }
    if (result.outcome != TOutcome::Stopped) progress.ItemDone();
    return result;
}

// "a.L.wav + a.R.wav" for a pair, "mix.L.wav + 5 more" for a larger set.
std::string SetText(const TChannelSet& set) {
    const std::string first = messages::ShownPath(set.files[0]) + " + ";
    if (set.files.size() == 2) return first + messages::ShownPath(set.files[1]);
    return first + std::to_string(set.files.size() - 1) + " more";
}

struct TTally {
    int combined = 0, refused = 0, failed = 0, skipped = 0, unpaired = 0;
};

void Report(const TJob& job, bool dryRun, bool quiet, TProgressLine& line, TTally& tally) {
    const auto say = [&](bool keptWhenQuiet, const std::string& text) {
        if (!quiet || keptWhenQuiet) Say(line, text);
    };
    if (!job.outcome) return;  // never started: the batch was stopped
    switch (*job.outcome) {
    case TOutcome::Combined:
        ++tally.combined;
        say(false, (dryRun ? "would combine: " : "combined: ") + SetText(job.set) + " -> " + messages::ShownPath(job.set.output));
        for (const auto& warning : job.warnings) say(false, "warning: " + SetText(job.set) + ": " + warning);
        break;
    case TOutcome::Refused:
        ++tally.refused;
        say(true, "refused: " + SetText(job.set) + ": " + WithoutAborting(job.message));
        break;
    case TOutcome::Failed:
        ++tally.failed;
        say(true, "failed: " + SetText(job.set) + ": " + job.message);
        break;
    case TOutcome::Skipped:
        ++tally.skipped;
        say(false, "skipped: " + SetText(job.set) + ": " + job.message);
        break;
    case TOutcome::Stopped:
        break;
    }
}

}  // namespace

int RunBatch(const TBatchRequest& request, TProgressLine& line, const TStopSignals& signals, const TSetTurn& atTurn) {
    if (!MakeOutputFolder(request, line)) return 1;
    const TFound found = ScanAndClear(request, line);
    const TChannelSets grouped = GroupChannelFiles(found.candidates, request.outputFolder);
    std::vector<TJob> jobs;
    for (const auto& set : grouped.sets) jobs.push_back({set, std::nullopt, std::nullopt, {}, {}});
    std::size_t toCombine = 0;
    std::uint64_t frames = 0;
    for (auto& job : jobs) {
        Plan(job, request);
        if (job.outcome) continue;
        ++toCombine;
        frames += static_cast<std::uint64_t>(job.plan->format.frames);
        if (request.dryRun) job.outcome = TOutcome::Combined;
    }

    // Lines come in the order of the sets, each as soon as its set is done.
    TBatchProgress progress(toCombine, frames, "pairs");
    TTally tally;
    RunInOrder(jobs.size(), request.jobs, signals.Requested(),
               {.needsWork = [&](std::size_t i) { return !jobs[i].outcome; },
                .work =
                    [&](std::size_t i) {
                        TResult result = Combine(jobs[i].set, request, signals.Requested(), progress, atTurn);
                        jobs[i].outcome = result.outcome;
                        jobs[i].message = std::move(result.message);
                        jobs[i].warnings = std::move(result.warnings);
                    },
                .report = [&](std::size_t i) { Report(jobs[i], request.dryRun, request.quiet, line, tally); },
                .waiting = [&] { line.Show(progress.Text()); }});

    line.Clear();
    ReportScan(found, request, line, tally.failed);
    for (const auto& file : grouped.unpaired) {
        ++tally.unpaired;
        if (!request.quiet) Say(line, "unpaired: " + messages::ShownPath(file.path) + ": " + file.reason);
    }
    if (signals.Requested()) {
        line.Say("interrupted");
        return signals.ExitStatus();
    }
    if (!request.quiet)
        std::cout << tally.combined << (request.dryRun ? " to combine, " : " combined, ") << tally.refused
                  << " refused, " << tally.failed << " failed, " << tally.skipped << " skipped, " << tally.unpaired
                  << " unpaired" << LinksNotFollowed(found.linksNotFollowed.size()) << '\n';
    return tally.refused + tally.failed > 0 ? 1 : 0;
}

}  // namespace twinlace::cli
