#include "CombineBatch.h"

#include "BatchFrame.h"
#include "BatchProgress.h"
#include "BatchMessages.h"
#include "LoudnessReport.h"
#include "OrderedRun.h"
#include "OutputCensus.h"

#include <twinlace/CombineJob.h>
#include <twinlace/HeldFolder.h>
#include <twinlace/Messages.h>
#include <twinlace/RecorderTake.h>
#include <twinlace/WriteCheck.h>

#include <chrono>
#include <tuple>
#include <variant>

namespace twinlace::batch {
namespace {

namespace fs = std::filesystem;

struct TJob {
    std::size_t item = 0;  // in the scan's order, from 1
    TChannelSet set;
    std::shared_ptr<const TFoundFolders> folders;  // as the scan found them
    std::optional<TCombinePlan> plan;
    std::optional<TOutcome> outcome;  // known before combining, or once combined
    std::string message;
    std::vector<std::string> warnings;
    std::optional<TWritten> written;
    double seconds = 0;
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
    const fs::file_status output = StatusOf(set.output, false, error);
    if (fs::is_symlink(output)) {
        job.outcome = TOutcome::Refused;
        job.message = words::OutputIsLink(set.output);
        return;
    }
    try {
        TCombineSettings settings = SettingsFor(set, request.metadata);
        settings.storeMd5 = request.md5;
        settings.loudness = request.loudness;
        settings.refusalNames = TRefusalNames::FileNames;  // a row or a line says which file differs, and how
        auto planned = PlanCombine(set.files, set.output, settings);
        if (auto* refusal = std::get_if<TRefusal>(&planned)) {
            job.outcome = TOutcome::Refused;
            job.message = std::move(refusal->message);
            return;
        }
        job.plan = std::move(std::get<TCombinePlan>(planned));
        std::vector<std::pair<fs::path, TFileState>> inputs;
        for (const auto& channel : job.plan->channels) inputs.emplace_back(channel.path, channel.state);
        // A folder (or a device) at the name is no output to skip or replace.
        if (job.plan->outputState == TOutputState::Exists && !fs::is_regular_file(output)) {
            job.outcome = TOutcome::Failed;
            job.message = messages::NotARegularFile(set.output);
        } else if (!request.force && job.plan->outputState == TOutputState::Exists) {
            job.outcome = TOutcome::Skipped;
            job.message = words::Exists(set.output, request.howToReplace);
        } else if (auto unsettled = Unsettled(request, inputs)) {
            job.outcome = TOutcome::Skipped;
            job.message = std::move(*unsettled);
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

// Plans the set as its files are now (they may have changed since the scan),
// in folders that must still be those the scan found, and combines it.
void Combine(TJob& job, const TBatchRequest& request, const std::atomic<bool>& stop, TBatchProgress& progress,
             TBatchReport& report, const TBatchSeams& seams) {
    const auto start = std::chrono::steady_clock::now();
    if (seams.turn) seams.turn(job.set.files.front());
    std::vector<fs::path> folders{job.set.output.parent_path()};
    for (const auto& file : job.set.files) folders.push_back(file.parent_path());
    std::vector<std::shared_ptr<THeldFolder>> held;
    if (auto changed = HoldFolders(folders, *job.folders, held)) {
        job.outcome = TOutcome::Failed;
        job.message = std::move(*changed);
        return progress.ItemDone();
    }
    std::optional<TWorkLock> lock;
    if (auto elsewhere = TakeForWork(request, job.set.files.front(), lock)) {
        job.outcome = TOutcome::Skipped;
        job.message = std::move(*elsewhere);
        return progress.ItemDone();
    }
    Plan(job, request);
    if (!job.outcome) progress.ItemPlanned(static_cast<std::uint64_t>(job.plan->format.frames));
    if (!job.outcome && request.dryRun) job.outcome = TOutcome::Done;
    if (job.outcome) return progress.ItemDone();
    std::tie(job.outcome, job.message) = RunItem([&] {
        const TOutputFormat& format = job.plan->format;
        job.written = RunCombine(*job.plan, ReplaceIf(request.force),
                                 ItemCounter(progress, format.FrameBytes(), report, job.item, format.frames, seams), &stop);
        job.warnings = job.plan->warnings;
        job.warnings.insert(job.warnings.end(), job.written->findings.begin(), job.written->findings.end());
    });
    if (job.outcome == TOutcome::Stopped) return;
    job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.ItemDone();
}

// "a.L.wav + a.R.wav" for a pair, "mix.L.wav + 5 more" for a larger set.
std::string SetText(const TChannelSet& set) {
    const std::string first = messages::ShownPath(set.files[0]) + " + ";
    if (set.files.size() == 2) return first + messages::ShownPath(set.files[1]);
    return first + std::to_string(set.files.size() - 1) + " more";
}

// A set as a table shows it, planned or not.
TItemFacts JobFacts(const TJob& job, std::string_view status) {
    TItemFacts facts;
    facts.item = job.item;
    facts.status = status;
    facts.inputs = job.set.files;
    facts.outputs = {job.set.output};
    facts.layout = job.set.layout.name;
    if (job.plan) {
        facts.rate = job.plan->format.sampleRate;
        facts.sampleFormat = FormatText(job.plan->format);
        facts.channels = job.plan->format.channels;
        facts.frames = job.plan->format.frames;
    }
    if (job.written) {
        facts.loudness = job.written->loudness;
        facts.findings = job.written->findings;
    }
    facts.message = messages::WithoutAborting(job.message);
    return facts;
}

// The facts of a set planned or combined, for the JSON report.
void AddCombineFacts(TJsonObject& object, const TJob& job) {
    const TOutputFormat& format = job.plan->format;
    object.Text("layout", job.set.layout.name)
        .Whole("frames", format.frames)
        .Whole("rate", format.sampleRate)
        .Text("format", FormatText(format))
        .Whole("channels", format.channels);
    if (job.written) {
        object.Whole("bytes", static_cast<std::int64_t>(job.written->bytes)).Seconds("seconds", job.seconds);
        if (job.written->md5) object.Text("md5", HexDigits(*job.written->md5));
        if (job.written->loudness) object.Raw("loudness", LoudnessJson(*job.written->loudness));
    }
}

void ReportUnpaired(const TUnpairedFile& file, TBatchReport& report, TTally& tally) {
    ++tally.unpaired;
    report.Entry({{"unpaired: " + messages::ShownPath(file.path) + ": " + file.reason}, false,
                  TJsonObject().Text("status", "unpaired").Paths("inputs", {file.path}).Text("message", file.reason),
                  FactsOf("unpaired", {file.path}, file.reason)});
}

void Report(const TJob& job, bool dryRun, TBatchReport& report, TTally& tally) {
    if (!job.outcome || *job.outcome == TOutcome::Stopped) return;  // the batch was stopped first
    const std::string set = SetText(job.set);
    const std::string output = messages::ShownPath(job.set.output);
    TJsonObject object;
    std::string_view said;
    const auto start = [&](std::string_view status) {
        said = status;
        object.Text("status", status).Paths("inputs", job.set.files).Path("output", job.set.output);
    };
    const auto entry = [&](std::vector<std::string> lines, bool keptWhenQuiet) {
        report.Entry({std::move(lines), keptWhenQuiet, object, JobFacts(job, said)});
    };
    switch (*job.outcome) {
    case TOutcome::Done: {
        ++tally.done;
        start(dryRun ? "would combine" : "combined");
        AddCombineFacts(object, job);
        object.Texts("warnings", job.warnings);
        std::vector<std::string> lines{(dryRun ? "would combine: " : "combined: ") + set + " -> " + output};
        if (job.written && job.written->loudness) lines.push_back("loudness: " + output + ": " + LoudnessText(*job.written->loudness));
        for (const auto& warning : job.warnings) lines.push_back("warning: " + set + ": " + warning);
        entry(lines, false);
        break;
    }
    case TOutcome::Refused:
        ++tally.refused;
        start("refused");
        object.Text("message", messages::WithoutAborting(job.message));
        entry({"refused: " + set + ": " + messages::WithoutAborting(job.message)}, true);
        break;
    case TOutcome::Failed:
        ++tally.failed;
        start("failed");
        object.Text("message", job.message);
        entry({"failed: " + set + ": " + job.message}, true);
        break;
    case TOutcome::Skipped:
        ++tally.skipped;
        start("skipped");
        object.Text("message", job.message);
        entry({"skipped: " + set + ": " + job.message}, false);
        break;
    case TOutcome::Stopped:
        break;
    }
}

// One line of the report, in the order the scan meets it.
using TEntry = std::variant<TScanNote, TJob, TUnpairedFile>;

// A file in the output folder at a name this run writes: a set's output
// from an earlier run, told with that set, not counted as a file without a marker.
bool IsEarlierOutput(const fs::path& file, const TFileGroup& group, const TScan& scan, const TOutputCensus& census) {
    const auto folder = group.folders->find(file.parent_path());
    return scan.OutputFolder() && folder != group.folders->end() && folder->second.identity == scan.OutputFolder()->Identity() &&
           census.Counted(file);
}

// Every output a run into an output folder would write, all shards' too,
// counted a folder at a time before the first is planned.
TOutputCensus CountOutputs(const TBatchRequest& request, const std::atomic<bool>& stop) {
    TOutputCensus census;
    TScan scan(request, stop);
    std::vector<TScanNote> notes;  // the run's own scan reports them
    while (auto group = scan.Next(notes)) {
        notes.clear();
        for (const auto& set : GroupChannelFiles(group->candidates, request.outputFolder, SayOneTake).sets) census.Count(set.output);
    }
    census.Close();
    return census;
}

}  // namespace

int RunBatch(const TBatchRequest& request, TBatchReport& report, const TBatchStop& stop, const TBatchSeams& seams) {
    const TFolderScope scope;  // the folders this run holds, its own
    const auto start = std::chrono::steady_clock::now();
    const TBatchKind kind{"combined", "to combine", true};
    TTally tally;
    if (!MakeOutputFolder(request, report, tally)) return Summarise(request, report, stop, tally, kind, false, start);
    // Into an output folder every output meets every other's, in whichever folder its set is.
    const auto census = request.outputFolder ? std::optional(CountOutputs(request, stop.requested)) : std::nullopt;
    TScan scan(request, stop.requested);
    TBatchProgress progress("pairs", request.plannedFrames);
    bool nothing = true;
    std::size_t items = 0;
    int unmarked = 0;  // counted as the feed groups each folder
    // A set goes to the shard of its output, an unpaired file to that of its own path.
    TEntryFeed<TEntry> feed(scan, request, seams, [&](TFileGroup& group, std::deque<TEntry>& entries) {
        TChannelSets grouped = GroupChannelFiles(group.candidates, request.outputFolder, SayOneTake);
        for (auto& set : grouped.sets) {
            if (!OwnShare(request, set.output)) continue;
            if (census && !set.refusal && census->Shared(set.output)) set.refusal = messages::SameOutput(set.output);
            progress.ItemFound();
            TJob job;
            job.item = ++items;
            job.set = std::move(set);
            job.folders = group.folders;
            report.Found(JobFacts(job, {}));
            entries.emplace_back(std::move(job));
        }
        for (auto& file : grouped.unpaired)
            if (OwnShare(request, file.path)) entries.emplace_back(std::move(file));
        for (const auto& file : grouped.unmarked)
            unmarked += OwnShare(request, file) && !(census && IsEarlierOutput(file, group, scan, *census)) ? 1 : 0;
    });

    // Lines come in the order of the scan, each as soon as its set is done.
    RunInOrder<TEntry>(request.jobs, stop.requested,
                       {.next = [&](TEntry& entry) { return feed.Next(entry); },
                        .needsWork = [](const TEntry& entry) { return std::holds_alternative<TJob>(entry); },
                        .work = [&](TEntry& entry) { Combine(std::get<TJob>(entry), request, stop.requested, progress, report, seams); },
                        .report = [&](TEntry& entry) {
                            const auto* note = std::get_if<TScanNote>(&entry);
                            if (!note || IsWork(*note)) nothing = false;
                            if (note) ReportNote(*note, request, report, tally);
                            else if (auto* job = std::get_if<TJob>(&entry)) Report(*job, request.dryRun, report, tally);
                            else ReportUnpaired(std::get<TUnpairedFile>(entry), report, tally);
                        },
                        .waiting = [&] { report.Waiting(progress); }});

    tally.unmarked = unmarked;
    return Summarise(request, report, stop, tally, kind, nothing, start);
}

}  // namespace twinlace::batch
