#include "Batch.h"

#include "BatchProgress.h"
#include "ChannelPairing.h"
#include "CombineJob.h"
#include "Messages.h"
#include "WaveError.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>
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

struct TFound {
    std::vector<TCandidate> candidates;
    std::vector<std::string> missing;  // paths that are neither file nor folder
};

TFound FindFiles(const TBatchRequest& request) {
    TFound found;
    for (const auto& path : request.paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            const auto add = [&](const fs::directory_entry& entry) {
                std::error_code ignored;
                if (entry.is_regular_file(ignored)) found.candidates.push_back({entry.path(), false});
            };
            constexpr auto options = fs::directory_options::skip_permission_denied;
            if (request.recursive)
                for (const auto& entry : fs::recursive_directory_iterator(path, options, error)) add(entry);
            else
                for (const auto& entry : fs::directory_iterator(path, options, error)) add(entry);
        } else if (fs::exists(path, error)) {
            found.candidates.push_back({path, true});
        } else {
            found.missing.push_back(messages::CannotOpen(path, error ? error.message() : std::strerror(ENOENT)));
        }
    }
    return found;
}

// What would happen to the set, as far as it is known before combining.
void Plan(TJob& job, const TBatchRequest& request) {
    const TChannelSet& set = job.set;
    if (set.refusal) {
        job.outcome = TOutcome::Refused;
        job.message = *set.refusal;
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
        if (!request.force && job.plan->outputState == TOutputState::Exists) job.outcome = TOutcome::Skipped;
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

TResult Combine(const TJob& job, const std::atomic<bool>& stop, TBatchProgress& progress) {
    TResult result{TOutcome::Combined, {}, {}};
    try {
        RunCombine(*job.plan, progress.Counter(job.plan->format.FrameBytes()), &stop);
        result.warnings = job.plan->warnings;
    } catch (const TCancelled&) {
        result.outcome = TOutcome::Stopped;
    } catch (const std::exception& failure) {
        result = {TOutcome::Failed, failure.what(), {}};
    }
    progress.PairDone();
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
        if (quiet && !keptWhenQuiet) return;
        line.Clear();
        std::cout << text << '\n' << std::flush;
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
        say(true, "refused: " + SetText(job.set) + ": " + job.message);
        break;
    case TOutcome::Failed:
        ++tally.failed;
        say(true, "failed: " + SetText(job.set) + ": " + job.message);
        break;
    case TOutcome::Skipped:
        ++tally.skipped;
        say(false, "skipped: " + SetText(job.set) + ": " + messages::ExistsUseForce(job.set.output));
        break;
    case TOutcome::Stopped:
        break;
    }
}

}  // namespace

int RunBatch(const TBatchRequest& request, TProgressLine& line, const TStopSignals& signals) {
    const TFound found = FindFiles(request);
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
            TResult result = Combine(*job, signals.Requested(), progress);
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

    for (const auto& missing : found.missing) {
        ++tally.failed;
        line.Say("failed: " + missing);
    }
    for (const auto& file : grouped.unpaired) {
        ++tally.unpaired;
        if (!request.quiet) std::cout << "unpaired: " << messages::ShownPath(file.path) << ": " << file.reason << '\n';
    }
    if (signals.Requested()) {
        line.Say("interrupted");
        return signals.ExitStatus();
    }
    if (!request.quiet)
        std::cout << tally.combined << (request.dryRun ? " to combine, " : " combined, ") << tally.refused
                  << " refused, " << tally.failed << " failed, " << tally.skipped << " skipped, " << tally.unpaired
                  << " unpaired\n";
    return tally.refused + tally.failed > 0 ? 1 : 0;
}

}  // namespace twinlace::cli
