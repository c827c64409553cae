/*
 * Compares the MD5 stored in wave files with the one computed from their samples and reports the
 * result for each. RunVerify takes the paths one by one, passing a file straight to VerifyOne and
 * scanning a folder for its wave files. Both feed one tally, from which the summary and exit
 * status are made. A stop request surfaces as TCancelled, which leaves all the loops at once and
 * replaces the summary with a short notice.
 */
#include "Verify.h"

#include "BatchFrame.h"
#include "ConsoleReport.h"
#include "BatchScan.h"

#include <twinlace/FileNames.h>
#include <twinlace/Md5Check.h>
#include <twinlace/Messages.h>
#include <twinlace/WaveError.h>

namespace twinlace::cli {
namespace {

using batch::TBatchRequest;
using batch::TJsonObject;
using batch::TScan;
using batch::TScanNote;

// The counts for one run. Mismatched, damaged and failed files make the exit status 1; unchecked
// ones do not.
struct TVerifyTally {
    int verified = 0, mismatched = 0, damaged = 0, failed = 0, unchecked = 0;
};

// One file's line. A file found in a folder without an MD5 chunk is only
// named: archives hold the channel files beside what was made of them.
void VerifyOne(const TCandidate& file, const TStopSignals& signals, TProgressLine& line, TConsoleReport& report,
               TVerifyTally& tally) {
    const std::string shown = messages::ShownPath(file.path);
    // Builds a new object on each call, so every branch can add its own fields to the same
    // beginning.
    const auto object = [&](std::string_view status) { return TJsonObject().Text("status", status).Paths("inputs", {file.path}); };
    try {
        // Shown before the check, which has to read the file's samples and may take a while.
        line.Show("verifying " + shown);
        const TMd5Check check = CheckStoredMd5(file.path, &signals.Requested());
        if (check.verdict == TMd5Verdict::Matches) {
            ++tally.verified;
            report.Entry({{"verified: " + shown + ": " + HexDigits(check.actual)}, false,
                         object("verified").Text("md5", HexDigits(check.actual)), {}});
        } else if (check.verdict == TMd5Verdict::Differs) {
            ++tally.mismatched;
            const std::string message =
                "the samples' MD5 is " + HexDigits(check.actual) + ", the MD5 chunk says " + HexDigits(check.stored);
            report.Entry({{"mismatch: " + shown + ": " + message}, true,
                         object("mismatch").Text("md5", HexDigits(check.actual)).Text("stored", HexDigits(check.stored))
                             .Text("message", message), {}});
        } else if (check.verdict == TMd5Verdict::Damaged) {
            ++tally.damaged;
            report.Entry({{"damaged: " + check.damage}, true, object("damaged").Text("message", check.damage), {}});
        } else if (!file.named) {
            // A missing chunk is no error for a file that merely lay in a folder.
            ++tally.unchecked;
            report.Entry({{"no MD5 chunk: " + shown}, false, object("no MD5 chunk"), {}});
        } else {
            // The user asked for this very file to be verified, so having nothing to compare with
            // counts as a failure.
            ++tally.failed;
            const std::string message = shown + " has no MD5 chunk";
            report.Entry({{"failed: " + message}, true, object("failed").Text("message", message), {}});
        }
    } catch (const TCancelled&) {
        // Without this clause the next one could count a stop as a failed file and let the run go
        // on.
        throw;
    } catch (const std::exception& failure) {
        // An unreadable file costs only its own entry; the caller continues with the next one.
        ++tally.failed;
        report.Entry({{"failed: " + std::string(failure.what())}, true, object("failed").Text("message", failure.what()), {}});
    }
}

}  // namespace

int RunVerify(const TVerifyRequest& request, TProgressLine& line, const TStopSignals& signals) {
    TConsoleReport report(request.json, request.quiet, line);
    TVerifyTally tally;
    try {
        // In the order given; a folder's WAV files as the batch's scan finds them.
        for (const auto& path : request.paths) {
            std::error_code notAFolder;
            // With an error code given, a missing path yields false instead of throwing. It then
            // goes to VerifyOne as a named file and gets its entry there.
            if (!std::filesystem::is_directory(path, notAFolder)) {
                VerifyOne({path, true}, signals, line, report, tally);
                continue;
            }
            // Each folder has a scan of its own, which keeps the results in the order of the
            // arguments.
            TBatchRequest walk;
            walk.paths = {path};
            walk.recursive = request.recursive;
            const TFolderScope scope;
            TScan scan(walk, signals.Requested());
            std::vector<TScanNote> notes;
            while (const auto group = scan.Next(notes)) {
                for (const auto& note : notes) {
                    // Notes of other kinds are dropped here and do not affect the status.
                    if (note.kind != TScanNote::TKind::Failed) continue;
                    ++tally.failed;
                    report.Entry({{"failed: " + note.message}, true,
                                 TJsonObject().Text("status", "failed").Paths("inputs", {note.path}).Text("message", note.message), {}});
                }
                // The same vector goes to the next call, so it is emptied to keep a note from
                // being reported and tallied twice.
                notes.clear();
                for (const auto& file : group->candidates)
                    if (HasWavName(file.path)) VerifyOne(file, signals, line, report, tally);
            }
        }
    } catch (const TCancelled&) {
        // Said below: a stop between files ends the run the same way.
    }
    // The flag is asked rather than the exception, so a stop that arrived without interrupting a
    // check also ends here, with no summary.
    if (signals.Requested()) {
        line.Say("interrupted");
        return signals.ExitStatus();
    }
    // For example, 3 verified and 2 unchecked files give 0, while a single mismatch among them
    // gives 1.
    const int status = tally.mismatched + tally.damaged + tally.failed > 0 ? 1 : 0;
    std::string summary = std::to_string(tally.verified) + " verified, " + std::to_string(tally.mismatched) + " mismatched, " +
                          std::to_string(tally.damaged) + " damaged, " + std::to_string(tally.failed) + " failed";
    // The text mentions unchecked files only when there are some; the JSON summary has the field
    // at all times.
    if (tally.unchecked > 0) summary += ", " + std::to_string(tally.unchecked) + " without an MD5 chunk";
    report.Summary(summary, TJsonObject().Flag("summary", true).Whole("verified", tally.verified)
                                .Whole("mismatched", tally.mismatched).Whole("damaged", tally.damaged)
                                .Whole("failed", tally.failed).Whole("unchecked", tally.unchecked).Whole("exit", status));
    return status;
}

}  // namespace twinlace::cli
