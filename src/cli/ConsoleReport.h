#pragma once

#include "BatchReport.h"
#include "ProgressLine.h"

#include <string>

namespace twinlace::cli {

// A batch's report on stdout, clear of the progress line on stderr: a text
// line or two per entry and a summary line, or with --json one JSON object
// per line.
class TConsoleReport final : public batch::TBatchReport {
public:
    TConsoleReport(bool json, bool quiet, TProgressLine& line) : json_(json), quiet_(quiet), line_(line) {}

    // In text its lines (control characters escaped; under -q only those kept
    // when quiet), in JSON its object.
    void Entry(const batch::TReportEntry& entry) override;
    void Waiting(const batch::TBatchProgress& progress) override { line_.Show(progress.Text(progress.Share())); }
    void Interrupted() override { line_.Say("interrupted"); }
    // The summary line (none under -q), or its object.
    void Summary(const std::string& text, const batch::TJsonObject& object) override;

private:
    bool json_;
    bool quiet_;
    TProgressLine& line_;
};

}  // namespace twinlace::cli
