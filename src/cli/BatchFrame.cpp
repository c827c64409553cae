/*
 * Holds the steps around a batch's own work: making the output folder, scanning and clearing
 * leftovers, and wording the shared entries. Text goes through Say, which clears the progress line
 * first so the two do not mix on the terminal.
 */
#include "BatchFrame.h"

#include "Leftovers.h"
#include "Messages.h"
#include "ReportText.h"

#include <iostream>

namespace twinlace::cli {

namespace fs = std::filesystem;

void Say(TProgressLine& line, const std::string& text) {
    line.Clear();
    std::cout << OneLine(text) << '\n' << std::flush;
}

bool MakeOutputFolder(const TBatchRequest& request, TProgressLine& line) {
    // A dry run must not create the folder, so it succeeds here without looking.
    if (!request.outputFolder || request.dryRun) return true;
    std::error_code error;
    fs::create_directories(*request.outputFolder, error);
    // Covers a path that exists but is a file: without this the run would go on and fail at each
    // output.
    if (!error && !fs::is_directory(*request.outputFolder, error)) error = std::make_error_code(std::errc::not_a_directory);
    if (!error) return true;
    Say(line, "failed: " + messages::CannotCreateFolder(*request.outputFolder, error.message()));
    return false;
}

TFound ScanAndClear(const TBatchRequest& request, TProgressLine& line) {
    TFound found = FindFiles(request);
    for (const auto& standIn : found.standIns) {
        if (request.dryRun || !RemoveAbandonedStandIn(standIn)) continue;
        if (!request.quiet) Say(line, "removed: " + messages::ShownPath(standIn) + ": left behind by a stopped run");
    }
    return found;
}

void ReportScan(const TFound& found, const TBatchRequest& request, TProgressLine& line, int& failed) {
    for (const auto& failure : found.failures) {
        ++failed;
        Say(line, "failed: " + failure);
    }
    if (request.verbose)
        for (const auto& link : found.linksNotFollowed) Say(line, "not followed: " + messages::ShownPath(link));
}

std::string WithoutAborting(std::string message) {
    // Cut only from the end: "x - aborting" becomes "x", and other messages come back unchanged.
    constexpr std::string_view aborting = " - aborting";
    if (message.ends_with(aborting)) message.resize(message.size() - aborting.size());
    return message;
}

std::string LinksNotFollowed(std::size_t count) {
    // Zero adds nothing to the summary; 1 gives ", 1 link not followed" and 3 gives ", 3 links not
    // followed".
    if (count == 0) return "";
    return ", " + std::to_string(count) + (count == 1 ? " link" : " links") + " not followed";
}

}  // namespace twinlace::cli
