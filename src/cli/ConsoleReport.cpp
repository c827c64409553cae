/*
 * Puts a batch's entries and summary on stdout as they come, wiping the progress line on stderr
 * first; JSON is tested before quiet, so -q leaves out nothing of a --json report.
 */
#include "ConsoleReport.h"

#include "ReportText.h"

#include <iostream>

namespace twinlace::cli {

void TConsoleReport::Entry(const batch::TReportEntry& entry) {
    line_.Clear();
    if (json_) {
        std::cout << entry.object.Line() << '\n' << std::flush;
        return;
    }
    if (quiet_ && !entry.keptWhenQuiet) return;
    for (const auto& text : entry.lines) std::cout << batch::OneLine(text) << '\n';
    std::cout << std::flush;
}

void TConsoleReport::Summary(const std::string& text, const batch::TJsonObject& object) {
    line_.Clear();
    if (json_) std::cout << object.Line() << '\n' << std::flush;
    else if (!quiet_) std::cout << batch::OneLine(text) << '\n' << std::flush;
}

}  // namespace twinlace::cli
