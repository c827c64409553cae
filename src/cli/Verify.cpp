#include "Verify.h"

#include "BatchReport.h"
#include "Md5.h"
#include "Messages.h"
#include "WaveError.h"

namespace twinlace::cli {

int RunVerify(const TVerifyRequest& request, TProgressLine& line, const TStopSignals& signals) {
    TBatchReport report(request.json, request.quiet, line);
    int verified = 0, mismatched = 0, damaged = 0, failed = 0;
    for (const auto& file : request.files) {
        const std::string shown = messages::ShownPath(file);
        const auto object = [&](std::string_view status) { return TJsonObject().Text("status", status).Paths("inputs", {file}); };
        try {
            line.Show("verifying " + shown);
            const TMd5Check check = CheckStoredMd5(file, &signals.Requested());
            if (check.verdict == TMd5Verdict::Matches) {
                ++verified;
                report.Entry({"verified: " + shown + ": " + HexDigits(check.actual)}, false,
                             object("verified").Text("md5", HexDigits(check.actual)));
            } else if (check.verdict == TMd5Verdict::Differs) {
                ++mismatched;
                const std::string message = "the samples' MD5 is " + HexDigits(check.actual) + ", the MD5 chunk says " +
                                            HexDigits(check.stored);
                report.Entry({"mismatch: " + shown + ": " + message}, true,
                             object("mismatch").Text("md5", HexDigits(check.actual))
                                 .Text("stored", HexDigits(check.stored)).Text("message", message));
            } else if (check.verdict == TMd5Verdict::Damaged) {
                ++damaged;
                report.Entry({"damaged: " + check.damage}, true, object("damaged").Text("message", check.damage));
            } else {
                ++failed;
                const std::string message = shown + " has no MD5 chunk";
                report.Entry({"failed: " + message}, true, object("failed").Text("message", message));
            }
        } catch (const TCancelled&) {
            line.Say("interrupted");
            return signals.ExitStatus();
        } catch (const std::exception& failure) {
            ++failed;
            report.Entry({"failed: " + std::string(failure.what())}, true,
                         object("failed").Text("message", failure.what()));
        }
    }
    const int status = mismatched + damaged + failed > 0 ? 1 : 0;
    report.Summary(std::to_string(verified) + " verified, " + std::to_string(mismatched) + " mismatched, " +
                       std::to_string(damaged) + " damaged, " + std::to_string(failed) + " failed",
                   TJsonObject().Flag("summary", true).Whole("verified", verified).Whole("mismatched", mismatched)
                       .Whole("damaged", damaged).Whole("failed", failed).Whole("exit", status));
    return status;
}

}  // namespace twinlace::cli
