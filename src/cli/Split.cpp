/*
 * Splits a batch of wave files into one file per channel and reports each in path order. RunSplits
 * turns the scanned paths into a list of jobs, plans each once to learn the totals, then hands the
 * list to RunInOrder, which calls back into Split and Report by index. The job's outcome steers
 * everything: while it is empty the job still needs work, and once set it decides what Report
 * prints and tallies. A dry run sets it right after planning, so no file is split.
 */
#include "Split.h"

#include "BatchFrame.h"
#include "BatchProgress.h"
#include "Messages.h"
#include "OrderedRun.h"
#include "SplitJob.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <tuple>

namespace twinlace::cli {
namespace {

namespace fs = std::filesystem;

// One input file on its way through the batch. The plan must be present whenever the outcome is
// Done, since Report and its helpers read it without asking.
struct TSplitJob {
    fs::path input;
    std::optional<TSplitPlan> plan;
    std::optional<TOutcome> outcome;  // known before splitting, or once split
    // Stays empty for a file that is only planned; otherwise it says why the file was refused,
    // failed or skipped.
    std::string message;
    std::vector<TWritten> written;  // once split, per output
    double seconds = 0;
};

bool HasWavName(const fs::path& path) {
    // Only the last extension counts and its case does not: "take.WAV" passes, "take.wav.bak" does
    // not.
    std::string extension = path.extension().string();
    // std::tolower is undefined for negative values, which a plain char may hold for bytes above
    // 127, hence the cast to unsigned char first.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".wav";
}

// What would happen to the file, as far as it is known before splitting.
void Plan(TSplitJob& job, const TSplitRequest& request) {
    // Plan runs again just before the split, so the earlier result must go first; a leftover plan
    // or outcome would be taken for the new one.
    job.plan.reset();
    job.outcome.reset();
    TSplitSettings settings{request.metadata, request.separator, request.outputFolder, request.md5};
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
            // Existing outputs stop the split unless the request forces it. One is enough to skip
            // the whole file, and only the first is named in the message.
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
    const auto start = std::chrono::steady_clock::now();
    Plan(job, request);
    // The second planning can still refuse or skip a file that was fine before. It was counted in
    // the total, so it has to count as finished too.
    if (job.outcome) return progress.ItemDone();
    // The written list is assigned only when RunSplit returns normally; if it throws, the list
    // stays empty and the outcome tells why.
    std::tie(job.outcome, job.message) =
        RunItem([&] { job.written = RunSplit(*job.plan, progress.Counter(job.plan->inputFrameBytes), &stop); });
    // A stopped file is not counted as finished, and Report prints nothing for it.
    if (job.outcome == TOutcome::Stopped) return;
    // Its line names the file split, before the output that was taken.
    if (job.outcome == TOutcome::Skipped) job.message = messages::ShownPath(job.input) + ": " + job.message;
    job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

// Each output's path, and once written its size and digest.
std::string OutputsJson(const TSplitJob& job) {
    std::vector<TJsonObject> outputs;
    for (std::size_t i = 0; i < job.plan->outputs.size(); ++i) {
        // This reference is used only until the next emplace_back, which may move the objects
        // elsewhere.
        TJsonObject& output = outputs.emplace_back();
        output.Path("path", job.plan->outputs[i].path);
        // In a dry run nothing has been written, so each output has its path alone.
        if (i >= job.written.size()) continue;
        output.Whole("bytes", static_cast<std::int64_t>(job.written[i].bytes));
        if (job.written[i].md5) output.Text("md5", HexDigits(*job.written[i].md5));
    }
    return JsonArray(outputs);
}

void Report(const TSplitJob& job, const TSplitRequest& request, TBatchReport& report, TTally& tally) {
    // Neither case is tallied or given a line, so the counts cover only files whose fate was
    // settled.
    if (!job.outcome || *job.outcome == TOutcome::Stopped) return;  // the batch was stopped first
    TJsonObject object;
    const auto start = [&](std::string_view status) { object.Text("status", status).Paths("inputs", {job.input}); };
    switch (*job.outcome) {
    case TOutcome::Done: {
        ++tally.done;
        start(request.dryRun ? "would split" : "split");
        // The first output's format describes them all, so a plan that reaches this point needs at
        // least one output. The channel count below is the number of outputs: a stereo input gives
        // 2.
        const TOutputFormat& format = job.plan->outputs.front().format;
        object.Raw("outputs", OutputsJson(job))
            .Whole("frames", job.plan->frames)
            .Whole("rate", format.sampleRate)
            .Text("format", FormatText(format))
            .Whole("channels", static_cast<std::int64_t>(job.plan->outputs.size()));
        // Left out of a dry run, where no time was measured.
        if (!job.written.empty()) object.Seconds("seconds", job.seconds);
        object.Texts("warnings", job.plan->warnings);
        std::vector<std::string> lines{(request.dryRun ? "would split: " : "split: ") + SplitText(job)};
        for (const auto& warning : job.plan->warnings) lines.push_back("warning: " + messages::ShownPath(job.input) + ": " + warning);
        report.Entry(lines, false, object);
        break;
    }
    case TOutcome::Refused:
        ++tally.refused;
        start("refused");
        report.Entry({"refused: " + WithoutAborting(job.message)}, true, object.Text("message", WithoutAborting(job.message)));
        break;
    case TOutcome::Failed:
        ++tally.failed;
        start("failed");
        // The printed line needs the file's name in front, while the JSON message goes without it
        // because "inputs" already holds the path.
        report.Entry({"failed: " + messages::ShownPath(job.input) + ": " + job.message}, true, object.Text("message", job.message));
        break;
    case TOutcome::Skipped:
        ++tally.skipped;
        start("skipped");
        report.Entry({"skipped: " + job.message}, false, object.Text("message", job.message));
        break;
    case TOutcome::Stopped:
        break;
    }
}

}  // namespace

// Returns 1 at once when the output folder cannot be made; otherwise Summarise gives the status.
int RunSplits(const TSplitRequest& request, TProgressLine& line, const TStopSignals& signals) {
    // Taken before the scan, so the time handed to Summarise covers scanning and planning too.
    const auto start = std::chrono::steady_clock::now();
    TBatchReport report(request.json, request.quiet, line);
    if (!MakeOutputFolder(request, report)) return 1;
    const TFound found = ScanAndClear(request, report);
    std::vector<TSplitJob> jobs;
    for (const auto& candidate : found.candidates) {
        // A file goes to the shard of its own path, which names all its outputs.
        if (!OwnShare(request, candidate.path)) continue;
        if (HasWavName(candidate.path)) {
            // An empty outcome leaves the file to be planned below.
            jobs.push_back({candidate.path, std::nullopt, std::nullopt, {}, {}, 0});
        } else if (candidate.named) {
            // A file the user named gets a line saying why it was not split; one merely found in a
            // folder is passed over silently.
            jobs.push_back({candidate.path, std::nullopt, TOutcome::Skipped, messages::NotAWaveFile(candidate.path), {}, 0});
        }
    }
    // Sorting by path makes the order of the report independent of the order in which the scan
    // found the files.
    std::sort(jobs.begin(), jobs.end(), [](const TSplitJob& a, const TSplitJob& b) { return a.input < b.input; });
    std::size_t toSplit = 0;
    std::uint64_t frames = 0;
    for (auto& job : jobs) {
        // Every file is planned before the first is split, because the progress needs the totals
        // up front: two files of 48000 and 96000 frames give 2 files and 144000 frames.
        if (!job.outcome) Plan(job, request);
        if (job.outcome) continue;
        ++toSplit;
        frames += static_cast<std::uint64_t>(job.plan->frames);
        // With the outcome already set, needsWork is false below and Report says "would split".
        if (request.dryRun) job.outcome = TOutcome::Done;
    }

    TBatchProgress progress(toSplit, frames, "files");
    TTally tally;
    // The callbacks keep references to the jobs by index, so the list must not grow or shrink
    // while this runs.
    RunInOrder(jobs.size(), request.jobs, signals.Requested(),
               {.needsWork = [&](std::size_t i) { return !jobs[i].outcome; },
                .work = [&](std::size_t i) { Split(jobs[i], request, signals.Requested(), progress); },
                .report = [&](std::size_t i) { Report(jobs[i], request, report, tally); },
                .waiting = [&] { line.Show(progress.Text()); }});

    line.Clear();
    ReportScan(found, request, report, tally.failed);
    // Skipped and refused files are jobs as well, so a batch holding only those does not count as
    // empty.
    const bool nothing = jobs.empty() && found.failures.empty();
    return Summarise(request, report, signals, found, tally, {"split", "to split", false}, nothing, start);
}

}  // namespace twinlace::cli
