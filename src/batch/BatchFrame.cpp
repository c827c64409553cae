/*
 * Holds the steps that batch runs share around their items: preparing the output folder, checking
 * that an item may be worked on, running it and summing up. The checks return a message when the
 * item must be left alone and nullopt when it may go on. RunItem turns exceptions into outcomes,
 * while the tally gathers counts that Summarise turns into the closing line, the JSON summary and
 * the exit status.
 */
#include "BatchFrame.h"

#include "BatchMessages.h"
#include "Shard.h"

#include <twinlace/Leftovers.h>
#include <twinlace/Messages.h>
#include <twinlace/WaveError.h>

#include <algorithm>
#include <cctype>

namespace twinlace::batch {

namespace fs = std::filesystem;

// False means the failure is already counted and reported, so the caller need not report it again.
// A dry run creates nothing and passes.
bool MakeOutputFolder(const TBatchRequest& request, TBatchReport& report, TTally& tally) {
    if (!request.outputFolder || request.dryRun) return true;
    std::error_code error;
    fs::create_directories(*request.outputFolder, error);
    if (!error && !fs::is_directory(*request.outputFolder, error)) error = std::make_error_code(std::errc::not_a_directory);
    if (!error) return true;
    const std::string message = words::CannotCreateFolder(*request.outputFolder, error.message());
    ++tally.failed;
    report.Entry({{"failed: " + message}, true,
                  TJsonObject().Text("status", "failed").Paths("inputs", {*request.outputFolder}).Text("message", message),
                  FactsOf("failed", {*request.outputFolder}, message)});
    return false;
}

// The lock is built in the caller's optional, so it lasts beyond this call for as long as the
// caller keeps it. Emplacing destroys a lock the optional still held from before.
std::optional<std::string> TakeForWork(const TBatchRequest& request, const fs::path& file, std::optional<TWorkLock>& lock) {
    if (request.dryRun) return std::nullopt;
    if (lock.emplace(file).HeldElsewhere()) return words::InUseElsewhere(file);
    return std::nullopt;
}

std::optional<std::string> Unsettled(const TBatchRequest& request, const std::vector<std::pair<fs::path, TFileState>>& inputs) {
    if (request.settleSeconds == 0) return std::nullopt;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto settle = static_cast<std::int64_t>(request.settleSeconds) * 1'000'000'000;
    for (const auto& [path, state] : inputs) {
        // The later of the two times counts, so an old modification time does not hide a recent
        // change.
        const std::int64_t ago = now - std::max(state.modifiedNs, state.changedNs);
        // With 10 seconds to settle, a file touched 3.5 seconds ago is refused and shown as 3. A
        // time in the future gives a negative age, which also counts as unsettled and is shown as
        // 0.
        if (ago < settle) return words::NotSettled(path, std::max<std::int64_t>(ago, 0) / 1'000'000'000, request.settleSeconds);
    }
    return std::nullopt;
}

bool OwnShare(const TBatchRequest& request, const fs::path& key) {
    return !request.shard || InShard(key, *request.shard);
}

std::optional<std::string> HoldFolders(const std::vector<fs::path>& folders, const TFoundFolders& found,
                                       std::vector<std::shared_ptr<THeldFolder>>& held) {
    for (auto at = folders.begin(); at != folders.end(); ++at) {
        // The search covers only the entries before this one, so the first mention of a folder is
        // handled and later ones are passed over.
        if (std::find(folders.begin(), at, *at) != at) continue;  // an item's files mostly share one folder
        const fs::path& folder = *at;
        const auto scanned = found.find(folder);
        // A folder the scan did not record has no identity to compare with, so it is neither
        // checked nor held.
        if (scanned == found.end()) continue;
        std::error_code error;
        auto holder = scanned->second.held ? scanned->second.held : THeldFolder::Hold(folder, true, error);
        // Comparing the identity catches another folder put under the same name since the scan.
        // Failing to open the folder gives the same message; the error code is not passed on.
        if (!holder || holder->Identity() != scanned->second.identity || !holder->StillThere())
            return words::FolderChanged(folder.empty() ? fs::path(".") : folder);
        held.push_back(std::move(holder));
    }
    return std::nullopt;
}

TFramesProgress ItemCounter(TBatchProgress& progress, std::uint64_t bytesPerFrame, TBatchReport& report, std::size_t item,
                            std::int64_t frames, const TBatchSeams& seams) {
    // Reports zero first, so the item shows up before its first frames are done.
    report.Progress(item, 0, frames);
    // The counter keeps a reference to the report, which must outlive it, but its own copy of the
    // writing callback.
    return progress.Counter(bytesPerFrame, [&report, item, writing = seams.writing](std::int64_t done, std::int64_t total) {
        report.Progress(item, done, total);
        if (writing) writing();
    });
}

void ReportNote(const TScanNote& note, const TBatchRequest& request, TBatchReport& report, TTally& tally) {
    switch (note.kind) {
    case TScanNote::TKind::Failed:
        ++tally.failed;
        report.Entry({{"failed: " + note.message}, true,
                      TJsonObject().Text("status", "failed").Paths("inputs", {note.path}).Text("message", note.message),
                      FactsOf("failed", {note.path}, note.message)});
        break;
    case TScanNote::TKind::NotFollowed:
        // Counted even when not verbose, so the summary still mentions links that got no entry.
        ++tally.notFollowed;
        if (request.verbose)
            report.Entry({{"not followed: " + messages::ShownPath(note.path)}, false,
                          TJsonObject().Text("status", "not followed").Path("path", note.path), FactsOf("not followed", {note.path})});
        break;
    case TScanNote::TKind::StandIn: {
        // Any shard may clear a stand-in; the one whose removal succeeds names it.
        const bool gone = request.dryRun ? IsAbandonedStandIn(note.path) : RemoveAbandonedStandIn(note.path);
        if (!gone) break;
        constexpr std::string_view why = "left behind by a stopped run";
        const std::string status = request.dryRun ? "would remove" : "removed";
        report.Entry({{status + ": " + messages::ShownPath(note.path) + ": " + std::string(why)}, false,
                      TJsonObject().Text("status", status).Path("path", note.path).Text("message", why),
                      FactsOf(status, {note.path}, std::string(why))});
        break;
    }
    }
}

TItemFacts FactsOf(std::string_view status, std::vector<fs::path> paths, std::string message) {
    TItemFacts facts;
    facts.status = status;
    facts.inputs = std::move(paths);
    facts.message = std::move(message);
    return facts;
}

std::string FormatText(const TOutputFormat& format) {
    // Gives "24-bit" for integer samples and "32-bit float" for float ones.
    return std::to_string(format.validBits) + "-bit" + (format.coding == TSampleCoding::Float ? " float" : "");
}

// Handlers are tried in order, so the general one must stay last or it would turn the special
// outcomes derived from std::exception into Failed. Something thrown that is not a std::exception
// and not named here passes through to the caller.
std::pair<TOutcome, std::string> RunItem(const std::function<void()>& work) {
    try {
        work();
        return {TOutcome::Done, {}};
    } catch (const TCancelled&) {
        return {TOutcome::Stopped, {}};
    } catch (const TOutputTaken& taken) {
        return {TOutcome::Skipped, taken.what()};
    } catch (const TChangedWhileRead& changed) {
        return {TOutcome::Refused, changed.what()};
    } catch (const std::exception& failure) {
        return {TOutcome::Failed, failure.what()};
    }
}

int Summarise(const TBatchRequest& request, TBatchReport& report, const TBatchStop& stop, const TTally& tally,
              const TBatchKind& kind, bool nothingToDo, std::chrono::steady_clock::time_point start) {
    const bool interrupted = stop.requested;
    // A stop decides the status before any count does. Otherwise one refused, failed or faulty
    // item gives 1, while skipped, unpaired and unfollowed ones leave it 0.
    const int status = interrupted ? stop.exitStatus() : tally.refused + tally.failed + tally.faulty > 0 ? 1 : 0;
    if (interrupted) report.Interrupted();
    // Interrupted text output ends without totals; JSON still gets its summary object, marked as
    // interrupted.
    if (interrupted && !request.json) return status;

    std::string text = request.shard ? "shard " + ShardText(*request.shard) + ": " : "";
    // Only the text is shortened for an empty shard; the JSON below keeps its full set of counts.
    if (request.shard && nothingToDo) {
        text += "nothing to do";
    } else {
        text += std::to_string(tally.done) + " " + std::string(request.dryRun ? kind.planned : kind.done) + ", ";
        if (kind.checks) text += std::to_string(tally.faulty) + " with faults, ";
        text += std::to_string(tally.refused) + " refused, " + std::to_string(tally.failed) + " failed, " +
                std::to_string(tally.skipped) + " skipped";
        if (kind.pairs) text += ", " + std::to_string(tally.unpaired) + " unpaired";
        if (kind.pairs && tally.unmarked > 0) text += ", " + std::to_string(tally.unmarked) + " without a marker";
        if (const int links = tally.notFollowed; links > 0)
            text += ", " + messages::Counted(static_cast<std::uint64_t>(links), "link") + " not followed";
    }
    // The count is filed under kind.done even in a dry run, where the text says kind.planned; the
    // dry_run flag tells the two apart.
    TJsonObject summary;
    summary.Flag("summary", true)
        .Whole(kind.done, tally.done);
    if (kind.checks) summary.Whole("faulty", tally.faulty);
    summary.Whole("refused", tally.refused)
        .Whole("failed", tally.failed)
        .Whole("skipped", tally.skipped);
    if (kind.pairs) summary.Whole("unpaired", tally.unpaired).Whole("unmarked", tally.unmarked);
    summary.Whole("links_not_followed", tally.notFollowed);
    if (request.shard) summary.Whole("shard", request.shard->index).Whole("shards", request.shard->count);
    summary.Flag("dry_run", request.dryRun)
        .Flag("interrupted", interrupted)
        .Seconds("seconds", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count())
        .Whole("exit", status);
    report.Summary(text, summary);
    return status;
}

}  // namespace twinlace::batch
