#include "BatchScan.h"

#include "Leftovers.h"
#include "Messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace twinlace::cli {
namespace {

namespace fs = std::filesystem;

// Collects the regular files of `folder` (and of its sub-folders, when
// `recursive`, never through a link), naming each folder that cannot be read.
void ScanFolder(const fs::path& folder, bool recursive, TFound& found) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    // The error is tested before the iterator, because increment reports a folder that fails
    // midway through it. Files found until then are kept.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        // Kept apart from `error`, so an entry that cannot be examined does not end the folder's
        // loop.
        std::error_code ignored;
        // Links must be tested first: is_directory and is_regular_file follow them, and recursion
        // through a linked folder could go round in a circle.
        if (entry.is_symlink(ignored)) {
            if (entry.is_regular_file(ignored)) found.candidates.push_back({entry.path(), false});
            else if (!entry.exists(ignored) || (recursive && entry.is_directory(ignored)))
                found.linksNotFollowed.push_back(entry.path());
        } else if (entry.is_directory(ignored)) {
            if (recursive) ScanFolder(entry.path(), recursive, found);
        } else if (entry.is_regular_file(ignored)) {
            if (IsStandInName(entry.path())) found.standIns.push_back(entry.path());
            else found.candidates.push_back({entry.path(), false});
        }
    }
    // Covers both a folder that would not open and one that failed while being read.
    if (error) found.failures.push_back({folder, messages::CannotReadFolder(folder, error.message())});
}

// Keeps the first of each file reached twice (named and found, or through two
// spellings of a folder), named if it was named either way.
std::vector<TCandidate> EachOnce(const std::vector<TCandidate>& candidates) {
    std::map<fs::path, std::size_t> seen;  // each file's place in `kept`
    std::vector<TCandidate> kept;
    for (const auto& candidate : candidates) {
        std::error_code error;
        const fs::path identity = fs::canonical(candidate.path, error);
        // The index is where the candidate will land if it is new. A path that cannot be resolved
        // is compared as it is spelled.
        const auto [at, added] = seen.try_emplace(error ? candidate.path : identity, kept.size());
        if (added) kept.push_back(candidate);
        else kept[at->second].named |= candidate.named;
    }
    return kept;
}

}  // namespace

TFound FindFiles(const TBatchRequest& request) {
    TFound found;
    for (const auto& path : request.paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            ScanFolder(path, request.recursive, found);
        } else if (fs::exists(path, error)) {
            found.candidates.push_back({path, true});
        } else {
            // exists() may answer no without setting an error, and then the text for a missing
            // file is used.
            found.failures.push_back({path, messages::CannotOpen(path, error ? error.message() : std::strerror(ENOENT))});
        }
    }
    if (request.outputFolder) {
        std::error_code error;
        // Sub-folders are not entered, and an error is ignored: in a dry run the folder may not
        // exist yet.
        fs::directory_iterator entries(*request.outputFolder, error);
        for (; !error && entries != fs::directory_iterator(); entries.increment(error))
            if (IsStandInName(entries->path())) found.standIns.push_back(entries->path());
    }
    found.candidates = EachOnce(found.candidates);
    std::sort(found.standIns.begin(), found.standIns.end());
    found.standIns.erase(std::unique(found.standIns.begin(), found.standIns.end()), found.standIns.end());
    return found;
}

}  // namespace twinlace::cli
