/*
 * Prints a batch's entries and summary as text or JSON, clearing the progress line before each.
 */
#include "BatchReport.h"

#include "ReportText.h"

#include <iostream>

namespace twinlace::cli {

void TBatchReport::Entry(const std::vector<std::string>& lines, bool keptWhenQuiet, const TJsonObject& object) {
    line_.Clear();
    // Tested before quiet, so JSON output stays complete under -q.
    if (json_) {
        std::cout << object.Line() << '\n' << std::flush;
        return;
    }
    if (quiet_ && !keptWhenQuiet) return;
    for (const auto& text : lines) std::cout << OneLine(text) << '\n';
    // One flush after the last line keeps an entry's lines together.
    std::cout << std::flush;
}

void TBatchReport::Summary(const std::string& text, const TJsonObject& object) {
    line_.Clear();
    if (json_) std::cout << object.Line() << '\n' << std::flush;
    else if (!quiet_) std::cout << OneLine(text) << '\n' << std::flush;
}

}  // namespace twinlace::cli
