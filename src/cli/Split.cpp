#include "Split.h"

#include "BatchFrame.h"
#include "BatchProgress.h"
#include "Messages.h"
#include "OrderedRun.h"
#include "SplitJob.h"
#include "WaveError.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace twinlace::cli {
namespace {

namespace fs = std::filesystem;

enum class TOutcome { Split, Refused, Failed, Skipped, Stopped };

struct TSplitJob {
    fs::path input;
    std::optional<TSplitPlan> plan;
    std::optional<TOutcome> outcome;  // known before splitting, or once split
    std::string message;
};

bool HasWavName(const fs::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".wav";
}

// What would happen to the file, as far as it is known before splitting.
void Plan(TSplitJob& job, const TSplitRequest& request) {
    job.plan.reset();
    job.outcome.reset();
    TSplitSettings settings{request.metadata, request.separator, request.outputFolder};
    try {
        auto planned = PlanSplit(job.input, settings);
        if (auto* refusal = std::get_if<TRefusal>(&planned)) {
            job.outcome = TOutcome::Refused;
            job.message = std::move(refusal->message);
        } else if (auto* mono = std::get_if<TNothingToSplit>(&planned)) {
            job.outcome = TOutcome::Skipped;
            job.message = std::move(mono->reason);
        } else {
            job.plan = std::move(std::get<TSplitPlan>(planned));
            job.plan->replaceExisting = request.force;
            if (!request.force && !job.plan->existing.empty()) {
                job.outcome = TOutcome::Skipped;
                job.message = messages::ShownPath(job.input) + ": " + messages::ExistsUseForce(job.plan->existing.front());
            }
        }
    } catch (const std::exception& failure) {
        job.outcome = TOutcome::Failed;
        job.message = failure.what();
    }
}

// Splits the file as it is now: it may have changed since the batch was planned.
void Split(TSplitJob& job, const TSplitRequest& request, const std::atomic<bool>& stop, TBatchProgress& progress) {
    Plan(job, request);
    if (job.outcome) return progress.ItemDone();
    try {
        RunSplit(*job.plan, progress.Counter(job.plan->inputFrameBytes), &stop);
        job.outcome = TOutcome::Split;
    } catch (const TCancelled&) {
        job.outcome = TOutcome::Stopped;
        return;
    } catch (const TOutputTaken& taken) {
        job.outcome = TOutcome::Skipped;
        job.message = messages::ShownPath(job.input) + ": " + taken.what();
    } catch (const std::exception& failure) {
        job.outcome = TOutcome::Failed;
        job.message = failure.what();
    }
    progress.ItemDone();
}

// "song.stereo.wav -> song.L.wav, song.R.wav"
std::string SplitText(const TSplitJob& job) {
    std::string text = messages::ShownPath(job.input) + " ->";
    for (const auto& output : job.plan->outputs) {
        text += text.ends_with(">") ? " " : ", ";
        text += messages::ShownPath(output.path);
    }
    return text;
}

struct TTally {
    int split = 0, refused = 0, failed = 0, skipped = 0;
};

void Report(const TSplitJob& job, const TSplitRequest& request, TProgressLine& line, TTally& tally) {
    const auto say = [&](bool keptWhenQuiet, const std::string& text) {
        if (!request.quiet || keptWhenQuiet) Say(line, text);
    };
    if (!job.outcome) return;  // never started: the batch was stopped
    switch (*job.outcome) {
    case TOutcome::Split:
        ++tally.split;
        say(false, (request.dryRun ? "would split: " : "split: ") + SplitText(job));
        for (const auto& warning : job.plan->warnings) say(false, "warning: " + messages::ShownPath(job.input) + ": " + warning);
        break;
    case TOutcome::Refused:
        ++tally.refused;
        say(true, "refused: " + WithoutAborting(job.message));
        break;
    case TOutcome::Failed:
        ++tally.failed;
        say(true, "failed: " + messages::ShownPath(job.input) + ": " + job.message);
        break;
    case TOutcome::Skipped:
        ++tally.skipped;
        say(false, "skipped: " + job.message);
        break;
    case TOutcome::Stopped:
        break;
    }
}

}  // namespace

int RunSplits(const TSplitRequest& request, TProgressLine& line, const TStopSignals& signals) {
    if (!MakeOutputFolder(request, line)) return 1;
    const TFound found = ScanAndClear(request, line);
    std::vector<TSplitJob> jobs;
    for (const auto& candidate : found.candidates) {
        if (HasWavName(candidate.path)) {
            jobs.push_back({candidate.path, std::nullopt, std::nullopt, {}});
        } else if (candidate.named) {
            jobs.push_back({candidate.path, std::nullopt, TOutcome::Skipped, messages::ShownPath(candidate.path) + " is not a WAV file"});
        }
    }
    std::sort(jobs.begin(), jobs.end(), [](const TSplitJob& a, const TSplitJob& b) { return a.input < b.input; });
    std::size_t toSplit = 0;
    std::uint64_t frames = 0;
    for (auto& job : jobs) {
        if (!job.outcome) Plan(job, request);
        if (job.outcome) continue;
        ++toSplit;
        frames += static_cast<std::uint64_t>(job.plan->frames);
        if (request.dryRun) job.outcome = TOutcome::Split;
    }

    TBatchProgress progress(toSplit, frames, "files");
    TTally tally;
    RunInOrder(jobs.size(), request.jobs, signals.Requested(),
               {.needsWork = [&](std::size_t i) { return !jobs[i].outcome; },
                .work = [&](std::size_t i) { Split(jobs[i], request, signals.Requested(), progress); },
                .report = [&](std::size_t i) { Report(jobs[i], request, line, tally); },
                .waiting = [&] { line.Show(progress.Text()); }});

    line.Clear();
    ReportScan(found, request, line, tally.failed);
    if (signals.Requested()) {
        line.Say("interrupted");
        return signals.ExitStatus();
    }
    if (!request.quiet)
        std::cout << tally.split << (request.dryRun ? " to split, " : " split, ") << tally.refused << " refused, "
                  << tally.failed << " failed, " << tally.skipped << " skipped"
                  << LinksNotFollowed(found.linksNotFollowed.size()) << '\n';
    return tally.refused + tally.failed > 0 ? 1 : 0;
}

}  // namespace twinlace::cli
