#include "Batch.h"

#include "BatchProgress.h"
#include "BatchScan.h"
#include "CombineJob.h"
#include "Leftovers.h"
#include "Messages.h"
#include "ReportText.h"
#include "WaveError.h"
#include "WriteCheck.h"

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <map>
#include <thread>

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
        progress.PairDone();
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
    if (result.outcome != TOutcome::Stopped) progress.PairDone();
    return result;
}

// "a.L.wav + a.R.wav" for a pair, "mix.L.wav + 5 more" for a larger set.
std::string SetText(const TChannelSet& set) {
    const std::string first = messages::ShownPath(set.files[0]) + " + ";
    if (set.files.size() == 2) return first + messages::ShownPath(set.files[1]);
    return first + std::to_string(set.files.size() - 1) + " more";
}

// A refusal as a batch line states it: the batch goes on, so it does not say it aborts.
std::string WithoutAborting(std::string message) {
    constexpr std::string_view aborting = " - aborting";
    if (message.ends_with(aborting)) message.resize(message.size() - aborting.size());
    return message;
}

struct TTally {
    int combined = 0, refused = 0, failed = 0, skipped = 0, unpaired = 0;
};

// One line of the report, on stdout, clear of the progress line.
void Say(TProgressLine& line, const std::string& text) {
    line.Clear();
    std::cout << OneLine(text) << '\n' << std::flush;
}

// Clears the writers' stand-ins that a killed run left, naming each.
void RemoveStandIns(const std::vector<std::filesystem::path>& standIns, const TBatchRequest& request, TProgressLine& line) {
    for (const auto& standIn : standIns) {
        if (request.dryRun || !RemoveAbandonedStandIn(standIn)) continue;
        if (!request.quiet) Say(line, "removed: " + messages::ShownPath(standIn) + ": left behind by a stopped run");
    }
}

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

// The summary's last words: links are counted only when there are some.
std::string LinksNotFollowed(std::size_t count) {
    if (count == 0) return "";
    return ", " + std::to_string(count) + (count == 1 ? " link" : " links") + " not followed";
}

}  // namespace

int RunBatch(const TBatchRequest& request, TProgressLine& line, const TStopSignals& signals, const TSetTurn& atTurn) {
    // An output folder is made as `mkdir -p` would, before anything is combined.
    if (request.outputFolder && !request.dryRun) {
        std::error_code error;
        fs::create_directories(*request.outputFolder, error);
        if (!error && !fs::is_directory(*request.outputFolder, error)) error = std::make_error_code(std::errc::not_a_directory);
        if (error) {
            Say(line, "failed: " + messages::CannotCreateFolder(*request.outputFolder, error.message()));
            return 1;
        }
    }
    const TFound found = FindFiles(request);
    RemoveStandIns(found.standIns, request, line);
    const TChannelSets grouped = GroupChannelFiles(found.candidates, request.outputFolder);
    std::vector<TJob> jobs;
    for (const auto& set : grouped.sets) jobs.push_back({set, std::nullopt, std::nullopt, {}, {}});
    for (auto& job : jobs) Plan(job, request);

    std::vector<TJob*> toCombine;
    std::uint64_t frames = 0;
    for (auto& job : jobs) {
        if (job.outcome) continue;
        toCombine.push_back(&job);
        frames += static_cast<std::uint64_t>(job.plan->format.frames);
        if (request.dryRun) job.outcome = TOutcome::Combined;
    }

    TBatchProgress progress(toCombine.size(), frames);
    std::mutex mutex;  // guards `next`, `running` and the outcomes of the sets combined
    std::condition_variable finished;
    std::size_t next = 0, running = 0;
    const auto work = [&] {
        for (;;) {
            TJob* job = nullptr;
            {
                std::lock_guard lock(mutex);
                if (next == toCombine.size() || signals.Requested()) break;
                job = toCombine[next++];
            }
            TResult result = Combine(job->set, request, signals.Requested(), progress, atTurn);
            std::lock_guard lock(mutex);
            job->outcome = result.outcome;
            job->message = std::move(result.message);
            job->warnings = std::move(result.warnings);
            finished.notify_all();
        }
        std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    };
    std::vector<std::thread> workers;
    if (!request.dryRun) {
        running = std::min<std::size_t>(request.jobs, toCombine.size());
        for (std::size_t i = 0; i < running; ++i) workers.emplace_back(work);
    }

    // Lines come in the order of the sets, each as soon as its set is done.
    TTally tally;
    for (const auto& job : jobs) {
        std::unique_lock lock(mutex);
        while (!job.outcome && running > 0) {
            line.Show(progress.Text());
            finished.wait_for(lock, std::chrono::milliseconds(250));
        }
        Report(job, request.dryRun, request.quiet, line, tally);
    }
    for (auto& worker : workers) worker.join();

    line.Clear();
    for (const auto& failure : found.failures) {
        ++tally.failed;
        Say(line, "failed: " + failure);
    }
    for (const auto& file : grouped.unpaired) {
        ++tally.unpaired;
        if (!request.quiet) Say(line, "unpaired: " + messages::ShownPath(file.path) + ": " + file.reason);
    }
    if (request.verbose)
        for (const auto& link : found.linksNotFollowed) Say(line, "not followed: " + messages::ShownPath(link));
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
