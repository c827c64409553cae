#pragma once

#include "JsonLine.h"
#include "ProgressLine.h"

#include <string>
#include <vector>

namespace twinlace::cli {

// A batch's report on stdout, clear of the progress line: a text line or
// two per entry and a summary line, or with --json one JSON object per line.
class TBatchReport {
public:
    TBatchReport(bool json, bool quiet, TProgressLine& line) : json_(json), quiet_(quiet), line_(line) {}

    // One pair, set, file or folder: in text its lines (control characters
    // escaped; under -q only those `keptWhenQuiet`), in JSON its object.
    void Entry(const std::vector<std::string>& lines, bool keptWhenQuiet, const TJsonObject& object);
    // The last words: the summary line (none under -q), or its object.
    void Summary(const std::string& text, const TJsonObject& object);

    TProgressLine& Line() { return line_; }

private:
    bool json_;
    bool quiet_;
    TProgressLine& line_;
};

}  // namespace twinlace::cli
