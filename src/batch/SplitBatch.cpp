#include "SplitBatch.h"

#include "BatchFrame.h"
#include "BatchProgress.h"
#include "BatchMessages.h"
#include "LoudnessReport.h"
#include "OrderedRun.h"

#include <twinlace/Messages.h>
#include <twinlace/SplitJob.h>
#include <twinlace/WaveError.h>
#include <twinlace/WriteCheck.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <tuple>
#include <variant>

namespace twinlace::batch {
namespace {

namespace fs = std::filesystem;

struct TSplitJob {
    std::size_t item = 0;  // in the scan's order, from 1
    fs::path input;
    std::shared_ptr<const TFoundFolders> folders;  // as the scan found them
    std::optional<TSplitPlan> plan;
    std::optional<TOutcome> outcome;  // known before splitting, or once split
    std::string message;
    std::vector<TWritten> written;  // once split, per output
    double seconds = 0;
};

// What would happen to the file, as far as it is known before splitting: a
// set a stopped run began is completed where its files match, never skipped.
void Plan(TSplitJob& job, const TSplitRequest& request, const std::atomic<bool>& stop) {
    job.plan.reset();
    job.outcome.reset();
    TSplitSettings settings{request.metadata, request.separator, request.outputFolder, request.md5, request.loudness};
    try {
        auto planned = PlanSplit(job.input, settings);
        if (auto* refusal = std::get_if<TRefusal>(&planned)) {
            job.outcome = TOutcome::Refused;
            job.message = std::move(refusal->message);
            return;
        }
        if (auto* mono = std::get_if<TNothingToSplit>(&planned)) {
            job.outcome = TOutcome::Skipped;
            job.message = std::move(mono->reason);
            return;
        }
        job.plan = std::move(std::get<TSplitPlan>(planned));
        TSplitPlan& plan = *job.plan;
        // A folder (or a device) at a name is no output to skip, adopt or replace.
        const auto notAFile = std::find_if(plan.existing.begin(), plan.existing.end(), [](const fs::path& path) {
            std::error_code ignored;
            return !fs::is_regular_file(StatusOf(path, true, ignored));
        });
        if (notAFile != plan.existing.end()) {
            job.outcome = TOutcome::Failed;
            job.message = messages::NotARegularFile(*notAFile);
        } else if (!request.force && plan.existing.size() == plan.outputs.size()) {
            job.outcome = TOutcome::Skipped;
            job.message = messages::ShownPath(job.input) + ": " + words::Exists(plan.existing.front(), request.howToReplace);
        } else if (auto unsettled = Unsettled(request, {{plan.input, plan.inputState}})) {
            job.outcome = TOutcome::Skipped;
            job.message = std::move(*unsettled);
        } else if (!request.force && !plan.existing.empty()) {
            if (const auto differs = AdoptPresentOutputs(plan, &stop)) {
                job.outcome = TOutcome::Failed;
                job.message = words::PartOfSplitDiffers(differs->parent_path(), *differs);
            }
        }
        if (job.outcome || !request.dryRun) return;
        // What the run would fail on, found without writing.
        for (const auto& output : plan.outputs) {
            if (output.present) continue;
            if (const auto failure = CheckCanCreate(output.path)) {
                job.outcome = TOutcome::Failed;
                job.message = messages::CannotCreate(output.path, failure.message());
                return;
            }
        }
    } catch (const TCancelled&) {
        job.outcome = TOutcome::Stopped;
    } catch (const std::exception& failure) {
        job.outcome = TOutcome::Failed;
        job.message = failure.what();
    }
}

// Plans the file as it is now (it may have changed since the scan), in
// folders that must still be those the scan found, and splits it.
void Split(TSplitJob& job, const TSplitRequest& request, const std::atomic<bool>& stop, TBatchProgress& progress,
           TBatchReport& report, const TBatchSeams& seams) {
    const auto start = std::chrono::steady_clock::now();
    if (seams.turn) seams.turn(job.input);
    std::vector<fs::path> folders{job.input.parent_path()};
    if (request.outputFolder) folders.push_back(*request.outputFolder);
    std::vector<std::shared_ptr<THeldFolder>> held;
    if (auto changed = HoldFolders(folders, *job.folders, held)) {
        job.outcome = TOutcome::Failed;
        job.message = std::move(*changed);
        return progress.ItemDone();
    }
    std::optional<TWorkLock> lock;
    if (auto elsewhere = TakeForWork(request, job.input, lock)) {
        job.outcome = TOutcome::Skipped;
        job.message = std::move(*elsewhere);
        return progress.ItemDone();
    }
    Plan(job, request, stop);
    if (job.outcome == TOutcome::Stopped) return;
    if (!job.outcome) progress.ItemPlanned(static_cast<std::uint64_t>(job.plan->frames));
    if (!job.outcome && request.dryRun) job.outcome = TOutcome::Done;
    if (job.outcome) return progress.ItemDone();
    std::tie(job.outcome, job.message) = RunItem([&] {
        job.written = RunSplit(*job.plan, ReplaceIf(request.force),
                               ItemCounter(progress, job.plan->inputFrameBytes, report, job.item, job.plan->frames, seams), &stop);
    });
    if (job.outcome == TOutcome::Stopped) return;
    // Its line names the file split, before the output that was taken.
    if (job.outcome == TOutcome::Skipped) job.message = messages::ShownPath(job.input) + ": " + job.message;
    job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.ItemDone();
}

// Refuses the files of `jobs` whose splits would write one file between them,
// in one folder: only files with one stem can, so only those are probed.
void RefuseCollisions(std::vector<TSplitJob>& jobs, const TSplitRequest& request) {
    // Into an output folder all meet; otherwise each file's outputs go beside it.
    std::map<std::pair<TFileIdentity, fs::path::string_type>, std::vector<TSplitJob*>> byStem;
    for (auto& job : jobs) {
        if (job.outcome) continue;
        const auto folder = job.folders->find(job.input.parent_path());
        const TFileIdentity where = request.outputFolder || folder == job.folders->end() ? TFileIdentity{} : folder->second.identity;
        byStem[{where, SplitStem(job.input)}].push_back(&job);
    }
    TSplitSettings settings{request.metadata, request.separator, request.outputFolder, false};
    for (auto& [stem, sharing] : byStem) {
        if (sharing.size() < 2) continue;
        std::map<fs::path, int> writers;  // by name, all in one folder
        std::vector<std::vector<fs::path>> names(sharing.size());
        for (std::size_t i = 0; i < sharing.size(); ++i) {
            try {
                const auto planned = PlanSplit(sharing[i]->input, settings);
                if (const auto* plan = std::get_if<TSplitPlan>(&planned))
                    for (const auto& output : plan->outputs) names[i].push_back(output.path.filename());
            } catch (const std::exception&) {
            }  // planned again at its turn, where the failure is reported
            for (const auto& name : names[i]) ++writers[name];
        }
        for (std::size_t i = 0; i < sharing.size(); ++i)
            for (const auto& name : names[i])
                if (writers[name] > 1) {
                    sharing[i]->outcome = TOutcome::Refused;
                    sharing[i]->message = messages::ShownPath(sharing[i]->input) + ": " + words::SameSplitOutput(
                        (request.outputFolder ? *request.outputFolder : sharing[i]->input.parent_path()) / name);
                    break;
                }
    }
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
        TJsonObject& output = outputs.emplace_back();
        output.Path("path", job.plan->outputs[i].path);
        if (i >= job.written.size()) continue;
        output.Whole("bytes", static_cast<std::int64_t>(job.written[i].bytes));
        if (job.written[i].md5) output.Text("md5", HexDigits(*job.written[i].md5));
        if (job.written[i].loudness) output.Raw("loudness", LoudnessJson(*job.written[i].loudness));
    }
    return JsonArray(outputs);
}

// The plan's warnings, then what the channel check found.
std::vector<std::string> WarningsOf(const TSplitJob& job) {
    std::vector<std::string> warnings = job.plan->warnings;
    for (const TWritten& written : job.written) warnings.insert(warnings.end(), written.findings.begin(), written.findings.end());
    return warnings;
}

// A file to split as a table shows it, planned or not.
TItemFacts JobFacts(const TSplitJob& job, std::string_view status) {
    TItemFacts facts;
    facts.item = job.item;
    facts.status = status;
    facts.inputs = {job.input};
    if (job.plan) {
        for (const auto& output : job.plan->outputs) facts.outputs.push_back(output.path);
        const TOutputFormat& format = job.plan->outputs.front().format;
        facts.rate = format.sampleRate;
        facts.sampleFormat = FormatText(format);
        facts.channels = static_cast<std::int64_t>(job.plan->outputs.size());
        facts.frames = job.plan->frames;
    }
    for (const TWritten& written : job.written) facts.findings.insert(facts.findings.end(), written.findings.begin(), written.findings.end());
    facts.message = messages::WithoutAborting(job.message);
    return facts;
}

void Report(const TSplitJob& job, const TSplitRequest& request, TBatchReport& report, TTally& tally) {
    if (!job.outcome || *job.outcome == TOutcome::Stopped) return;  // the batch was stopped first
    TJsonObject object;
    std::string_view said;
    const auto start = [&](std::string_view status) {
        said = status;
        object.Text("status", status).Paths("inputs", {job.input});
    };
    const auto entry = [&](std::vector<std::string> lines, bool keptWhenQuiet) {
        report.Entry({std::move(lines), keptWhenQuiet, object, JobFacts(job, said)});
    };
    switch (*job.outcome) {
    case TOutcome::Done: {
        ++tally.done;
        start(request.dryRun ? "would split" : "split");
        const TOutputFormat& format = job.plan->outputs.front().format;
        object.Raw("outputs", OutputsJson(job))
            .Whole("frames", job.plan->frames)
            .Whole("rate", format.sampleRate)
            .Text("format", FormatText(format))
            .Whole("channels", static_cast<std::int64_t>(job.plan->outputs.size()));
        if (!job.written.empty()) object.Seconds("seconds", job.seconds);
        const auto warnings = WarningsOf(job);
        object.Texts("warnings", warnings);
        std::vector<std::string> lines{(request.dryRun ? "would split: " : "split: ") + SplitText(job)};
        for (std::size_t i = 0; i < job.written.size(); ++i)
            if (job.written[i].loudness)
                lines.push_back("loudness: " + messages::ShownPath(job.plan->outputs[i].path) + ": " + LoudnessText(*job.written[i].loudness));
        for (const auto& warning : warnings) lines.push_back("warning: " + messages::ShownPath(job.input) + ": " + warning);
        entry(lines, false);
        break;
    }
    case TOutcome::Refused:
        ++tally.refused;
        start("refused");
        object.Text("message", messages::WithoutAborting(job.message));
        entry({"refused: " + messages::WithoutAborting(job.message)}, true);
        break;
    case TOutcome::Failed:
        ++tally.failed;
        start("failed");
        object.Text("message", job.message);
        entry({"failed: " + messages::ShownPath(job.input) + ": " + job.message}, true);
        break;
    case TOutcome::Skipped:
        ++tally.skipped;
        start("skipped");
        object.Text("message", job.message);
        entry({"skipped: " + job.message}, false);
        break;
    case TOutcome::Stopped:
        break;
    }
}

// One line of the report, in the order the scan meets it.
using TEntry = std::variant<TScanNote, TSplitJob>;

}  // namespace

int RunSplits(const TSplitRequest& request, TBatchReport& report, const TBatchStop& stop, const TBatchSeams& seams) {
    const TFolderScope scope;  // the folders this run holds, its own
    const auto start = std::chrono::steady_clock::now();
    const TBatchKind kind{"split", "to split", false};
    TTally tally;
    if (!MakeOutputFolder(request, report, tally)) return Summarise(request, report, stop, tally, kind, false, start);
    // Into an output folder every file's outputs meet every other's, and
    // which names a file's split makes is known only from its header: all
    // are planned as one group.
    TScan scan(request, stop.requested, request.outputFolder ? TScan::TGrouping::AllTogether : TScan::TGrouping::ByFolder);
    TBatchProgress progress("files", request.plannedFrames);
    bool nothing = true;
    std::size_t items = 0;
    TEntryFeed<TEntry> feed(scan, request, seams, [&](TFileGroup& group, std::deque<TEntry>& entries) {
        std::vector<TSplitJob> jobs;
        // A file goes to the shard of its own path, which names all its outputs.
        for (const auto& candidate : group.candidates)
            if (auto job = FileJob<TSplitJob>(candidate, group, request, items, progress)) jobs.push_back(std::move(*job));
        RefuseCollisions(jobs, request);
        for (auto& job : jobs) {
            report.Found(JobFacts(job, {}));
            entries.emplace_back(std::move(job));
        }
    });

    RunInOrder<TEntry>(request.jobs, stop.requested,
                       {.next = [&](TEntry& entry) { return feed.Next(entry); },
                        .needsWork = [](const TEntry& entry) {
                            const auto* job = std::get_if<TSplitJob>(&entry);
                            return job != nullptr && !job->outcome;
                        },
                        .work = [&](TEntry& entry) { Split(std::get<TSplitJob>(entry), request, stop.requested, progress, report, seams); },
                        .report = [&](TEntry& entry) {
                            const auto* note = std::get_if<TScanNote>(&entry);
                            if (!note || IsWork(*note)) nothing = false;
                            if (note) ReportNote(*note, request, report, tally);
                            else Report(std::get<TSplitJob>(entry), request, report, tally);
                        },
                        .waiting = [&] { report.Waiting(progress); }});

    return Summarise(request, report, stop, tally, kind, nothing, start);
}

}  // namespace twinlace::batch
