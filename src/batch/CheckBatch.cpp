/*
 * Runs a batch that measures WAV files and reports their faults. The scan's groups pass through a
 * feed that turns each candidate into a job; RunInOrder hands the jobs to Check, then gives each
 * entry to the report, where a scan note goes to ReportNote and a job to Report. A job carries all
 * its results itself, so Check writes only to its own job and to the shared progress and report.
 * The tally that Report fills decides, with the stop state, what Summarise has to tell.
 */
#include "CheckBatch.h"

#include "BatchProgress.h"
#include "LoudnessReport.h"
#include "OrderedRun.h"

#include <twinlace/Messages.h>
#include <twinlace/WaveCheck.h>

#include <chrono>
#include <tuple>
#include <variant>

namespace twinlace::batch {
namespace {

namespace fs = std::filesystem;

// One file on its way through the batch. The optionals show how far it got: plan is set once
// PlanCheck accepts the file, check once RunCheck returns, and outcome once the fate of the file
// is known. An empty outcome means it still needs work or the batch stopped before it.
struct TCheckJob {
    std::size_t item = 0;  // in the scan's order, from 1
    fs::path input;
    std::shared_ptr<const TFoundFolders> folders;  // as the scan found them
    std::optional<TCheckPlan> plan;
    std::optional<TOutcome> outcome;
    std::string message;
    std::optional<TWaveCheck> check;
    double seconds = 0;
};

// Checks the file as it is now, in the folder the scan found.
void Check(TCheckJob& job, const std::atomic<bool>& stop, TBatchProgress& progress, TBatchReport& report, const TBatchSeams& seams) {
    const auto start = std::chrono::steady_clock::now();
    if (seams.turn) seams.turn(job.input);
    // Kept to the end of the function, so the folder stays held while the file is planned and
    // read. A folder that is no longer the one the scan found fails the job before the file is
    // opened for planning.
    std::vector<std::shared_ptr<THeldFolder>> held;
    if (auto changed = HoldFolders({job.input.parent_path()}, *job.folders, held)) {
        job.outcome = TOutcome::Failed;
        job.message = std::move(*changed);
        return progress.ItemDone();
    }
    try {
        auto planned = PlanCheck(job.input);
        if (auto* refusal = std::get_if<TRefusal>(&planned)) {
            job.outcome = TOutcome::Refused;
            job.message = std::move(refusal->message);
            return progress.ItemDone();
        }
        job.plan = std::move(std::get<TCheckPlan>(planned));
    } catch (const std::exception& failure) {
        // An exception here becomes the outcome of this one file, and the rest of the batch goes
        // on.
        job.outcome = TOutcome::Failed;
        job.message = failure.what();
        return progress.ItemDone();
    }
    const TOutputFormat& format = job.plan->format;
    progress.ItemPlanned(static_cast<std::uint64_t>(format.frames));
    std::tie(job.outcome, job.message) = RunItem([&] {
        // When RunCheck throws, check stays empty, and JobFacts then leaves out loudness and
        // findings.
        job.check = RunCheck(*job.plan, ItemCounter(progress, format.FrameBytes(), report, job.item, format.frames, seams), &stop);
    });
    // A stopped file is not counted as done, and Report writes no entry for it. Every other way
    // out of this function calls ItemDone once.
    if (job.outcome == TOutcome::Stopped) return;
    // Counts from the start of Check, so holding the folder and planning are part of the time. A
    // job that ends before RunItem keeps 0.
    job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.ItemDone();
}

// Serves a job at any stage: with an empty status when it is found, and with its final status in
// the report. Facts that need a plan or a check are filled only when the job has one.
TItemFacts JobFacts(const TCheckJob& job, std::string_view status) {
    TItemFacts facts;
    facts.item = job.item;
    facts.status = status;
    facts.inputs = {job.input};
    if (job.plan) {
        facts.rate = job.plan->format.sampleRate;
        facts.sampleFormat = FormatText(job.plan->format);
        facts.channels = job.plan->format.channels;
    }
    if (job.check) {
        facts.loudness = job.check->loudness;
        facts.findings = job.check->findings;
    }
    facts.message = messages::WithoutAborting(job.message);
    return facts;
}

void Report(const TCheckJob& job, TBatchReport& report, TTally& tally) {
    if (!job.outcome || *job.outcome == TOutcome::Stopped) return;  // the batch was stopped first
    const std::string file = messages::ShownPath(job.input);
    TJsonObject object;
    // Copies the object as it stands when called, so every member must be added before this.
    const auto entry = [&](std::string_view status, std::vector<std::string> lines, bool keptWhenQuiet) {
        report.Entry({std::move(lines), keptWhenQuiet, object, JobFacts(job, status)});
    };
    const auto start = [&](std::string_view status) { object.Text("status", status).Paths("inputs", {job.input}); };
    switch (*job.outcome) {
    case TOutcome::Done: {
        // Done needs both check and plan to be set, as they are read here without a test.
        const auto& findings = job.check->findings;
        const std::string_view status = findings.empty() ? "checked" : "faulty";
        // A file with findings was still checked to its end, but it counts as faulty and not as
        // done, so each file raises one count only.
        ++(findings.empty() ? tally.done : tally.faulty);
        start(status);
        const TOutputFormat& format = job.plan->format;
        object.Whole("frames", format.frames)
            .Whole("rate", format.sampleRate)
            .Text("format", FormatText(format))
            .Whole("channels", format.channels)
            .Raw("loudness", LoudnessJson(job.check->loudness))
            .Texts("warnings", findings)
            .Seconds("seconds", job.seconds);
        std::vector<std::string> lines{std::string(status) + ": " + file + ": " + LoudnessText(job.check->loudness)};
        for (const auto& finding : findings) lines.push_back("warning: " + file + ": " + finding);
        // A faulty file's lines stay in a quiet report; those of a file without findings do not.
        entry(status, lines, !findings.empty());
        break;
    }
    case TOutcome::Refused:
        ++tally.refused;
        start("refused");
        object.Text("message", messages::WithoutAborting(job.message));
        entry("refused", {"refused: " + messages::WithoutAborting(job.message)}, true);
        break;
    case TOutcome::Failed:
        ++tally.failed;
        start("failed");
        object.Text("message", job.message);
        entry("failed", {"failed: " + file + ": " + job.message}, true);
        break;
    case TOutcome::Skipped:
        ++tally.skipped;
        start("skipped");
        object.Text("message", job.message);
        entry("skipped", {"skipped: " + job.message}, false);
        break;
    case TOutcome::Stopped:
        break;
    }
}

using TEntry = std::variant<TScanNote, TCheckJob>;

}  // namespace

int RunChecks(const TBatchRequest& request, TBatchReport& report, const TBatchStop& stop, const TBatchSeams& seams) {
    const TFolderScope scope;  // the folders this run holds, its own
    const auto start = std::chrono::steady_clock::now();
    TScan scan(request, stop.requested);
    TBatchProgress progress("files");
    // Stays true until the report meets a job, or a note that IsWork accepts.
    bool nothing = true;
    std::size_t items = 0;
    TEntryFeed<TEntry> feed(scan, request, seams, [&](TFileGroup& group, std::deque<TEntry>& entries) {
        for (const auto& candidate : group.candidates) {
            auto job = FileJob<TCheckJob>(candidate, group, request, items, progress);
            if (!job) continue;
            // Tells the report of the job as soon as the feed makes it, before any check, so there
            // is no status yet. It must come before the move into entries, which empties the job.
            report.Found(JobFacts(*job, {}));
            entries.emplace_back(std::move(*job));
        }
    });

    TTally tally;
    RunInOrder<TEntry>(request.jobs, stop.requested,
                       {.next = [&](TEntry& entry) { return feed.Next(entry); },
                        .needsWork = [](const TEntry& entry) {
                            // A note has nothing to check, and a job that already has an outcome
                            // goes on to its report with that outcome untouched.
                            const auto* job = std::get_if<TCheckJob>(&entry);
                            return job != nullptr && !job->outcome;
                        },
                        .work = [&](TEntry& entry) { Check(std::get<TCheckJob>(entry), stop.requested, progress, report, seams); },
                        .report = [&](TEntry& entry) {
                            const auto* note = std::get_if<TScanNote>(&entry);
                            if (!note || IsWork(*note)) nothing = false;
                            if (note) ReportNote(*note, request, report, tally);
                            else Report(std::get<TCheckJob>(entry), report, tally);
                        },
                        .waiting = [&] { report.Waiting(progress); }});

    return Summarise(request, report, stop, tally, {"checked", "to check", false, true}, nothing, start);
}

}  // namespace twinlace::batch
