/*
 * Turns the channel files found in a batch's paths into sets, plans each one, combines those that
 * can be combined and reports how each ended. RunBatch owns the list of jobs, and a job passes
 * through Plan, then Combine when Plan left it without an outcome, then Report. An empty outcome
 * is the signal between these steps that work remains. Combine plans its set again before writing,
 * so the first pass serves the totals, the dry run and the sets already settled. Refusals and
 * failures stay inside their job, so the other sets go on.
 */
#include "Batch.h"

#include "BatchFrame.h"
#include "BatchProgress.h"
#include "CombineJob.h"
#include "Messages.h"
#include "OrderedRun.h"
#include "WriteCheck.h"

#include <chrono>
#include <tuple>

namespace twinlace::cli {
namespace {

namespace fs = std::filesystem;

// One set's state from planning to report. A job with a plan and no outcome is waiting to be
// combined. A plan may also stay in place beside a Skipped or Failed outcome, so test the outcome
// and not the plan.
struct TJob {
    TChannelSet set;
    std::optional<TCombinePlan> plan;
    std::optional<TOutcome> outcome;  // known before combining, or once combined
    std::string message;
    std::vector<std::string> warnings;
    // Empty in a dry run, which is how AddCombineFacts knows to leave out the bytes, time and MD5.
    std::optional<TWritten> written;
    double seconds = 0;
};

// What would happen to the set, as far as it is known before combining.
void Plan(TJob& job, const TBatchRequest& request) {
    const TChannelSet& set = job.set;
    // The grouping's own refusal comes first, because such a set has nothing to plan.
    if (set.refusal) {
        job.outcome = TOutcome::Refused;
        job.message = *set.refusal;
        return;
    }
    // A name the batch made up is never written through a link, which could point anywhere.
    std::error_code error;
    // An output that does not exist yet gives false here, with the error left unused, and planning
    // goes on.
    if (fs::is_symlink(set.output, error)) {
        job.outcome = TOutcome::Refused;
        job.message = messages::OutputIsLink(set.output);
        return;
    }
    try {
        TCombineSettings settings = SettingsFor(set, request.metadata);
        settings.storeMd5 = request.md5;
        auto planned = PlanCombine(set.files, set.output, settings);
        // PlanCombine gives either a refusal or a plan. Past this return the plan alternative is
        // the one held, so the std::get below does not throw.
        if (auto* refusal = std::get_if<TRefusal>(&planned)) {
            job.outcome = TOutcome::Refused;
            job.message = std::move(refusal->message);
            return;
        }
        job.plan = std::move(std::get<TCombinePlan>(planned));
        job.plan->replaceExisting = request.force;
        // Without force, an existing output is skipped even in a dry run, so the dry run reports
        // the same outcome and does not go on to test whether the file can be created.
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
        // An exception becomes this set's failure, so one unreadable set does not end the batch.
        job.outcome = TOutcome::Failed;
        job.message = failure.what();
    }
}

// Combines the set as its files are now: they may have changed since the batch was planned.
void Combine(TJob& job, const TBatchRequest& request, const std::atomic<bool>& stop, TBatchProgress& progress,
             const TSetTurn& atTurn) {
    const auto start = std::chrono::steady_clock::now();
    if (atTurn) atTurn(job.set);
    // Both are cleared because Plan sets an outcome only when the set cannot go on; a value left
    // from before would be read as the new result.
    job.plan.reset();
    job.outcome.reset();
    Plan(job, request);
    // The second planning may settle the set, for example when its output has appeared since. It
    // was counted in the progress total, so it is still ticked off.
    if (job.outcome) return progress.ItemDone();
    std::tie(job.outcome, job.message) = RunItem([&] {
        job.written = RunCombine(*job.plan, progress.Counter(job.plan->format.FrameBytes()), &stop);
        // Reached only when RunCombine returns, so a combine that throws leaves the warnings
        // empty.
        job.warnings = job.plan->warnings;
    });
    // A stopped set is not ticked off, and Report prints nothing for it.
    if (job.outcome == TOutcome::Stopped) return;
    job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.ItemDone();
}

// "a.L.wav + a.R.wav" for a pair, "mix.L.wav + 5 more" for a larger set.
std::string SetText(const TChannelSet& set) {
    const std::string first = messages::ShownPath(set.files[0]) + " + ";
    // A pair names both files. Six files give the first name and 6 - 1 = "5 more".
    if (set.files.size() == 2) return first + messages::ShownPath(set.files[1]);
    return first + std::to_string(set.files.size() - 1) + " more";
}

// The facts of a set planned or combined, for the JSON report.
void AddCombineFacts(TJsonObject& object, const TJob& job) {
    // Needs a job that has its plan; Report calls this for Done alone, which a job reaches only
    // through a successful plan.
    const TOutputFormat& format = job.plan->format;
    object.Text("layout", job.set.layout.name)
        .Whole("frames", format.frames)
        .Whole("rate", format.sampleRate)
        .Text("format", FormatText(format))
        .Whole("channels", format.channels);
    if (job.written) {
        object.Whole("bytes", static_cast<std::int64_t>(job.written->bytes)).Seconds("seconds", job.seconds);
        if (job.written->md5) object.Text("md5", HexDigits(*job.written->md5));
    }
}

// Prints the job's entry and counts it in the tally. A Done entry in a dry run is worded as what
// would happen.
void Report(const TJob& job, bool dryRun, TBatchReport& report, TTally& tally) {
    if (!job.outcome || *job.outcome == TOutcome::Stopped) return;  // the batch was stopped first
    const std::string set = SetText(job.set);
    const std::string output = messages::ShownPath(job.set.output);
    TJsonObject object;
    // Puts status, inputs and output at the front of the object in each case, before the fields
    // that belong to one outcome.
    const auto start = [&](std::string_view status) {
        object.Text("status", status).Paths("inputs", job.set.files).Path("output", job.set.output);
    };
    switch (*job.outcome) {
    case TOutcome::Done: {
        ++tally.done;
        start(dryRun ? "would combine" : "combined");
        AddCombineFacts(object, job);
        object.Texts("warnings", job.warnings);
        std::vector<std::string> lines{(dryRun ? "would combine: " : "combined: ") + set + " -> " + output};
        for (const auto& warning : job.warnings) lines.push_back("warning: " + set + ": " + warning);
        report.Entry(lines, false, object);
        break;
    }
    case TOutcome::Refused:
        ++tally.refused;
        start("refused");
        // The `true` keeps refusals and failures under -q; combined and skipped sets pass false.
        report.Entry({"refused: " + set + ": " + WithoutAborting(job.message)}, true,
                     object.Text("message", WithoutAborting(job.message)));
        break;
    case TOutcome::Failed:
        ++tally.failed;
        start("failed");
        report.Entry({"failed: " + set + ": " + job.message}, true, object.Text("message", job.message));
        break;
    case TOutcome::Skipped:
        ++tally.skipped;
        start("skipped");
        report.Entry({"skipped: " + set + ": " + job.message}, false, object.Text("message", job.message));
        break;
    case TOutcome::Stopped:
        break;
    }
}

}  // namespace

int RunBatch(const TBatchRequest& request, TProgressLine& line, const TStopSignals& signals, const TSetTurn& atTurn) {
    const auto start = std::chrono::steady_clock::now();
    TBatchReport report(request.json, request.quiet, line);
    // Comes before the scan, so a batch that cannot have its output folder ends with status 1
    // without looking at a file.
    if (!MakeOutputFolder(request, report)) return 1;
    const TFound found = ScanAndClear(request, report);
    TChannelSets grouped = GroupChannelFiles(found.candidates, request.outputFolder);
    // A set goes to the shard of its output, an unpaired file to that of its own path.
    std::erase_if(grouped.sets, [&](const TChannelSet& set) { return !OwnShare(request, set.output); });
    std::erase_if(grouped.unpaired, [&](const TUnpairedFile& file) { return !OwnShare(request, file.path); });
    // Filled before the run and not resized afterwards: the callbacks below hold it by reference
    // and work on its elements.
    std::vector<TJob> jobs;
    for (const auto& set : grouped.sets) jobs.push_back({set, std::nullopt, std::nullopt, {}, {}, std::nullopt, 0});
    std::size_t toCombine = 0;
    std::uint64_t frames = 0;
    for (auto& job : jobs) {
        Plan(job, request);
        // Sets settled by planning stay out of the totals, so the progress line measures just the
        // work ahead. Of 10 sets with 3 skipped, it counts to 7.
        if (job.outcome) continue;
        ++toCombine;
        frames += static_cast<std::uint64_t>(job.plan->format.frames);
        // Marking the set Done makes needsWork false for it, so a dry run goes straight to the
        // report and writes nothing.
        if (request.dryRun) job.outcome = TOutcome::Done;
    }

    // Lines come in the order of the sets, each as soon as its set is done.
    TBatchProgress progress(toCombine, frames, "pairs");
    TTally tally;
    RunInOrder(jobs.size(), request.jobs, signals.Requested(),
               {.needsWork = [&](std::size_t i) { return !jobs[i].outcome; },
                .work = [&](std::size_t i) { Combine(jobs[i], request, signals.Requested(), progress, atTurn); },
                .report = [&](std::size_t i) { Report(jobs[i], request.dryRun, report, tally); },
                .waiting = [&] { line.Show(progress.Text()); }});

    // The progress line must be gone before the closing entries are printed.
    line.Clear();
    // Scan failures are added to tally.failed here, so this has to come before Summarise reads the
    // tally.
    ReportScan(found, request, report, tally.failed);
    for (const auto& file : grouped.unpaired) {
        ++tally.unpaired;
        report.Entry({"unpaired: " + messages::ShownPath(file.path) + ": " + file.reason}, false,
                     TJsonObject().Text("status", "unpaired").Paths("inputs", {file.path}).Text("message", file.reason));
    }
    // A folder that could not be read counts as something, so such a run is not summed up as
    // having nothing to do.
    const bool nothing = jobs.empty() && grouped.unpaired.empty() && found.failures.empty();
    return Summarise(request, report, signals, found, tally, {"combined", "to combine", true}, nothing, start);
}

}  // namespace twinlace::cli
